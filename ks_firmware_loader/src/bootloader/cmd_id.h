#pragma once

#include "ks_firmware_loader/src/text/enum_table.h"

#include <QString>
#include <QtGlobal>

namespace ks {

// The bootloader's commands; the enumerator is the code byte on the wire.
enum class CmdID : quint8 {
    readBootInfo = 0x01,
    resetRun = 0x02,
    setTransport = 0x03,
    readTransportInfo = 0x04,
    writeTransportInfo = 0x05,
    reserveDevice = 0x06,
    renewReservation = 0x07,
    releaseReservation = 0x08,
    eraseFlash = 0x10,
    programFlash = 0x20,
    readProgramCRC = 0x30,
};

// Each command with the text that log lines and errors show for it.
template <>
struct EnumTable<CmdID> {
    static constexpr const char *type = "CmdID";
    static constexpr std::array<EnumEntry<CmdID>, 11> entries{{
        {CmdID::readBootInfo, "readBootInfo", "READ_BOOT_INFO"},
        {CmdID::resetRun, "resetRun", "RESET_RUN"},
        {CmdID::setTransport, "setTransport", "SET_TRANSPORT"},
        {CmdID::readTransportInfo, "readTransportInfo", "READ_TRANSPORT_INFO"},
        {CmdID::writeTransportInfo, "writeTransportInfo", "WRITE_TRANSPORT_INFO"},
        {CmdID::reserveDevice, "reserveDevice", "RESERVE_DEVICE"},
        {CmdID::renewReservation, "renewReservation", "RENEW_RESERVATION"},
        {CmdID::releaseReservation, "releaseReservation", "RELEASE_RESERVATION"},
        {CmdID::eraseFlash, "eraseFlash", "ERASE_FLASH"},
        {CmdID::programFlash, "programFlash", "PROGRAM_FLASH"},
        {CmdID::readProgramCRC, "readProgramCRC", "READ_PROGRAM_CRC"},
    }};
};

inline quint8 code(CmdID cmd) { return static_cast<quint8>(cmd); }
inline QString text(CmdID cmd) { return QLatin1String(enumEntry(cmd).extra); }
inline QString toString(CmdID cmd) { return enumText(cmd); }
// Throws StateError "No element" for a code that no command has.
inline CmdID cmdIdFromCode(quint8 code) { return enumFromCode<CmdID>(code); }

} // namespace ks
