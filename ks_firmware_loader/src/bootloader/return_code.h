#pragma once

#include "ks_firmware_loader/src/text/enum_table.h"

#include <QString>
#include <QtGlobal>

namespace ks {

// The status byte of a bootloader response; the enumerator is the code on the wire.
enum class ReturnCode : quint8 {
    ok = 0x00,
    badFrame = 0x01,
    badSID = 0x02,
    commandCRCError = 0x03,
    badCommand = 0x04,
    commandIgnored = 0x05,
    recordLengthError = 0x10,
    programCRCError = 0x11,
    badRecordType = 0x12,
    writeError = 0x13,
    encryptedSizeError = 0x20,
    decryptedSizeError = 0x21,
    unknownError = 0xFF,
};

// Each status with its text; two statuses share the text "CRC_ERROR", the names tell them apart.
template <>
struct EnumTable<ReturnCode> {
    static constexpr const char *type = "ReturnCode";
    static constexpr std::array<EnumEntry<ReturnCode>, 13> entries{{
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
};

inline quint8 code(ReturnCode status) { return static_cast<quint8>(status); }
inline QString text(ReturnCode status) { return QLatin1String(enumEntry(status).extra); }
inline QString toString(ReturnCode status) { return enumText(status); }
// Throws StateError "No element" for a code that no status has.
inline ReturnCode returnCodeFromCode(quint8 code) { return enumFromCode<ReturnCode>(code); }

} // namespace ks
