/*
 * Maps microphone status codes to and from MicCmdErr through kMicCmdErrs, a table with one row per
 * enumerator and its name. findEntry scans the table linearly. toString puts "MicCmdErr." before
 * the name it finds. micCmdErrFromCode turns a code with no row into StateError "No element".
 */
#include "ks_firmware_loader/src/mic/mic_cmd_err.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include <algorithm>
#include <array>

namespace ks {

namespace {

struct MicCmdErrEntry {
    MicCmdErr err;
    const char *name;
};

// Rows follow the enumerators' order from -261 up to 0. toString dereferences findEntry's result,
// so every enumerator needs a row here.
constexpr std::array<MicCmdErrEntry, 21> kMicCmdErrs{{
    {MicCmdErr::outOfMemoryError, "outOfMemoryError"},
    {MicCmdErr::checksumError, "checksumError"},
    {MicCmdErr::writeError, "writeError"},
    {MicCmdErr::sequenceError, "sequenceError"},
    {MicCmdErr::stateError, "stateError"},
    {MicCmdErr::fileNotFound, "fileNotFound"},
    {MicCmdErr::lfsCorrupt, "lfsCorrupt"},
    {MicCmdErr::lfsNoattr, "lfsNoattr"},
    {MicCmdErr::lfsNotempty, "lfsNotempty"},
    {MicCmdErr::lfsNametoolong, "lfsNametoolong"},
    {MicCmdErr::lfsNospc, "lfsNospc"},
    {MicCmdErr::lfsFbig, "lfsFbig"},
    {MicCmdErr::lfsInval, "lfsInval"},
    {MicCmdErr::lfsIsdir, "lfsIsdir"},
    {MicCmdErr::lfsNotdir, "lfsNotdir"},
    {MicCmdErr::lfsExist, "lfsExist"},
    {MicCmdErr::lfsNomem, "lfsNomem"},
    {MicCmdErr::lfsBadf, "lfsBadf"},
    {MicCmdErr::lfsIo, "lfsIo"},
    {MicCmdErr::lfsNoent, "lfsNoent"},
    {MicCmdErr::ok, "ok"},
}};

const MicCmdErrEntry *findEntry(qint64 code) {
    // The int32 value is widened to qint64 for the comparison, so a code outside the int32 range
    // matches no row.
    const auto it = std::find_if(kMicCmdErrs.begin(), kMicCmdErrs.end(),
                                 [code](const MicCmdErrEntry &e) { return static_cast<qint32>(e.err) == code; });
    return it == kMicCmdErrs.end() ? nullptr : &*it;
}

} // namespace

qint32 code(MicCmdErr err) { return static_cast<qint32>(err); }

QString toString(MicCmdErr err) { return QStringLiteral("MicCmdErr.") + QLatin1String(findEntry(code(err))->name); }

MicCmdErr micCmdErrFromCode(qint64 code) {
    const MicCmdErrEntry *found = findEntry(code);
    if (!found) {
        throw StateError(QStringLiteral("No element"));
    }
    return found->err;
}

} // namespace ks
