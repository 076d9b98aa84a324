/*
 * Builds the framed datagram of one bootloader answer. It holds the command and status, then the
 * data, then a little-endian CRC of those bytes. Faults can replace the command or status, or
 * spoil the CRC.
 */
#include "tools/device_sim/src/bootloader_answer.h"

#include "tools/device_sim/src/bootloader_crc.h"
#include "tools/device_sim/src/bootloader_framing.h"
#include "tools/device_sim/src/little_endian.h"

namespace sim {

namespace {

constexpr quint16 crcCorruption = 0x5555;

} // namespace

QByteArray BootloaderAnswer::toDatagram(const BootloaderCommandFaults &faults) const {
    QByteArray bytes;
    // The CRC below covers the replaced command and status, so a forced value still arrives with a
    // CRC that matches.
    bytes.append(static_cast<char>(faults.echoCommand.value_or(command)));
    bytes.append(static_cast<char>(faults.forceStatus.value_or(status)));
    bytes.append(data);
    const quint16 crc = bootloaderCrc16(bytes);
    // XOR with a nonzero constant always changes the CRC, so a corrupted one never matches the
    // bytes.
    appendLe16(bytes, faults.corruptCrc ? static_cast<quint16>(crc ^ crcCorruption) : crc);
    return BootloaderFraming::frame(bytes);
}

} // namespace sim
