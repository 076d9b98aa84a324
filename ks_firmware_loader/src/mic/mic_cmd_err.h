/*
 * Declares the status codes that microphone replies carry and registers them with the shared
 * EnumTable machinery, which builds text and code lookup from the type name and the entry list.
 * code yields the raw int32. toString hands over to enumText, and micCmdErrFromCode to
 * enumFromCode.
 */
#pragma once

#include "ks_firmware_loader/src/text/enum_table.h"

#include <QString>
#include <QtGlobal>

namespace ks {

// Status codes in the int32 field of microphone replies: flash file system errors from -2 to -84,
// the microphone's own from -256 down.
enum class MicCmdErr : qint32 {
    outOfMemoryError = -261,
    checksumError = -260,
    writeError = -259,
    sequenceError = -258,
    stateError = -257,
    fileNotFound = -256,
    // The file system codes are sparse: -84 jumps to -61, so a code such as -3 matches no status.
    lfsCorrupt = -84,
    lfsNoattr = -61,
    lfsNotempty = -39,
    lfsNametoolong = -36,
    lfsNospc = -28,
    lfsFbig = -27,
    lfsInval = -22,
    lfsIsdir = -21,
    lfsNotdir = -20,
    lfsExist = -17,
    lfsNomem = -12,
    lfsBadf = -9,
    lfsIo = -5,
    lfsNoent = -2,
    ok = 0,
};

// Lists each of the 21 enumerators once with its spelling, in the enum's order. The text and code
// lookups below go through this list.
template <>
struct EnumTable<MicCmdErr> {
    static constexpr const char *type = "MicCmdErr";
    static constexpr std::array<EnumEntry<MicCmdErr>, 21> entries{{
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
};

// The raw wire value: lfsNospc gives -28 and ok gives 0.
inline qint32 code(MicCmdErr err) { return static_cast<qint32>(err); }
inline QString toString(MicCmdErr err) { return enumText(err); }
// Throws StateError "No element" for a code that no status has.
inline MicCmdErr micCmdErrFromCode(qint64 code) { return enumFromCode<MicCmdErr>(code); }

} // namespace ks
