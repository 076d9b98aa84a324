#pragma once

#include <QtGlobal>

namespace sim {

// Command codes of the network bootloader.
namespace BootloaderCommand {
constexpr quint8 readBootInfo = 0x01;
constexpr quint8 resetRun = 0x02;
constexpr quint8 reserveDevice = 0x06;
constexpr quint8 eraseFlash = 0x10;
constexpr quint8 programFlash = 0x20;
constexpr quint8 readProgramCrc = 0x30;
} // namespace BootloaderCommand

// Status codes of the network bootloader's answers.
namespace BootloaderStatus {
constexpr quint8 ok = 0x00;
constexpr quint8 badSid = 0x02;
constexpr quint8 crcError = 0x03;
constexpr quint8 badCommand = 0x04;
constexpr quint8 commandIgnored = 0x05;
constexpr quint8 recordLengthError = 0x10;
} // namespace BootloaderStatus

// The SID a client sends before it knows the device's.
constexpr quint16 unknownSid = 0xFFFF;
constexpr int firmwareRecordSize = 24;

} // namespace sim
