/*
 * Maps each bootloader status to its wire code, the text used in error messages and a
 * "ReturnCode."-prefixed name, through one constant table searched linearly. returnCodeFromCode is
 * the only lookup that throws, with StateError, for a code that no row holds.
 */
#include "ks_firmware_loader/src/bootloader/return_code.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include <algorithm>
#include <array>

namespace ks {

namespace {

struct ReturnCodeEntry {
    ReturnCode status;
    const char *name;
    const char *text;
};

// Two statuses share the text "CRC_ERROR"; the names tell them apart.
constexpr std::array<ReturnCodeEntry, 13> kReturnCodes{{
    {ReturnCode::ok, "ok", "OK"},
    {ReturnCode::badFrame, "badFrame", "BAD_FRAME"},
    {ReturnCode::badSID, "badSID", "BAD_SID"},
    {ReturnCode::commandCRCError, "commandCRCError", "CRC_ERROR"},
    {ReturnCode::badCommand, "badCommand", "BAD_COMMAND"},
    {ReturnCode::commandIgnored, "commandIgnored", "COMMAND_IGNORED"},
    {ReturnCode::recordLengthError, "recordLengthError", "RECORD_LENGTH_ERROR"},
    {ReturnCode::programCRCError, "programCRCError", "CRC_ERROR"},
    {ReturnCode::badRecordType, "badRecordType", "BAD_RECORD_TYPE"},
    {ReturnCode::writeError, "writeError", "WRITE_ERROR"},
    {ReturnCode::encryptedSizeError, "encryptedSizeError", "ENCRYPTED_SIZE_ERROR"},
    {ReturnCode::decryptedSizeError, "decryptedSizeError", "DECRYPTED_SIZE_ERROR"},
    {ReturnCode::unknownError, "unknownError", "UNKNOWN_ERROR"},
}};

// Finds the first row by code byte. Text cannot be turned back into a status, since two rows share
// "CRC_ERROR", so decoding always goes by code.
const ReturnCodeEntry *findEntry(quint8 code) {
    const auto it = std::find_if(kReturnCodes.begin(), kReturnCodes.end(),
                                 [code](const ReturnCodeEntry &e) { return static_cast<quint8>(e.status) == code; });
    return it == kReturnCodes.end() ? nullptr : &*it;
}

const ReturnCodeEntry &entry(ReturnCode status) { return *findEntry(static_cast<quint8>(status)); }

} // namespace

quint8 code(ReturnCode status) { return static_cast<quint8>(status); }

// Gives "CRC_ERROR" for both CRC statuses; to tell them apart, use toString or compare the
// enumerators.
QString text(ReturnCode status) { return QString::fromLatin1(entry(status).text); }

// E.g. ReturnCode::writeError gives "ReturnCode.writeError".
QString toString(ReturnCode status) { return QStringLiteral("ReturnCode.") + QString::fromLatin1(entry(status).name); }

// Used on the status byte of each response, so an unknown status byte shows up as StateError from
// ResponseFrame::status.
ReturnCode returnCodeFromCode(quint8 code) {
    const ReturnCodeEntry *found = findEntry(code);
    if (!found) {
        throw StateError(QStringLiteral("No element"));
    }
    return found->status;
}

} // namespace ks
