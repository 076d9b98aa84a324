#pragma once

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

quint8 code(ReturnCode status);
QString text(ReturnCode status);
QString toString(ReturnCode status);

// Throws StateError "No element" for a code that no status has.
ReturnCode returnCodeFromCode(quint8 code);

} // namespace ks
