/*
 * Maps each bootloader command to its wire code, the text used in logs and errors, and a
 * "CmdID."-prefixed name, all through one constant table searched linearly. Lookups by command and
 * by received code both go through findEntry, and only cmdIdFromCode turns an unknown code into
 * StateError.
 */
#include "ks_firmware_loader/src/bootloader/cmd_id.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include <algorithm>
#include <array>

namespace ks {

namespace {

struct CmdIDEntry {
    CmdID cmd;
    const char *name;
    const char *text;
};

// Rows must stay in step with the CmdID enumerators, since text and toString look commands up
// here.
constexpr std::array<CmdIDEntry, 11> kCmdIDs{{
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

// Linear search by code byte; returns nullptr for a code that no row holds, e.g. 0x09.
const CmdIDEntry *findEntry(quint8 code) {
    const auto it = std::find_if(kCmdIDs.begin(), kCmdIDs.end(),
                                 [code](const CmdIDEntry &e) { return static_cast<quint8>(e.cmd) == code; });
    return it == kCmdIDs.end() ? nullptr : &*it;
}

const CmdIDEntry &entry(CmdID cmd) { return *findEntry(static_cast<quint8>(cmd)); }

} // namespace

quint8 code(CmdID cmd) { return static_cast<quint8>(cmd); }

QString text(CmdID cmd) { return QString::fromLatin1(entry(cmd).text); }

// Gives e.g. "CmdID.eraseFlash" for CmdID::eraseFlash, where text gives the wire-style
// "ERASE_FLASH".
QString toString(CmdID cmd) { return QStringLiteral("CmdID.") + QString::fromLatin1(entry(cmd).name); }

CmdID cmdIdFromCode(quint8 code) {
    const CmdIDEntry *found = findEntry(code);
    if (!found) {
        throw StateError(QStringLiteral("No element"));
    }
    return found->cmd;
}

} // namespace ks
