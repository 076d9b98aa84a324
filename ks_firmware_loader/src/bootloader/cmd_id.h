#pragma once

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

quint8 code(CmdID cmd);
QString text(CmdID cmd);
QString toString(CmdID cmd);

// Throws StateError "No element" for a code that no command has.
CmdID cmdIdFromCode(quint8 code);

} // namespace ks
