/*
 * Turns a received datagram into a BootloaderRequest. It unframes the datagram and reads the SID
 * little-endian from bytes 0–1 and the command from byte 2. The data runs up to the last two
 * bytes, which are compared with the CRC of everything before them.
 */
#include "tools/device_sim/src/bootloader_request.h"

#include "tools/device_sim/src/bootloader_crc.h"
#include "tools/device_sim/src/bootloader_framing.h"
#include "tools/device_sim/src/little_endian.h"

namespace sim {

namespace {

constexpr int headerSize = 3;
constexpr int crcSize = 2;

} // namespace

BootloaderRequest BootloaderRequest::parse(const QByteArray &datagram, const QHostAddress &sender, quint16 senderPort) {
    BootloaderRequest request;
    request.datagram = datagram;
    request.sender = sender;
    request.senderPort = senderPort;
    const std::optional<QByteArray> payload = BootloaderFraming::unframe(datagram);
    // No frame, or a payload under five bytes, leaves wellFormed false, but the raw datagram and
    // sender are still kept for the record.
    if (!payload || payload->size() < headerSize + crcSize) {
        return request;
    }
    const qsizetype crcOffset = payload->size() - crcSize;
    request.wellFormed = true;
    request.sid = readLe16(*payload, 0);
    request.command = static_cast<quint8>(payload->at(2));
    // Example: a 5-byte payload gives empty data with the CRC at offset 3.
    request.data = payload->sliced(headerSize, crcOffset - headerSize);
    request.crcMatches = bootloaderCrc16(payload->first(crcOffset)) == readLe16(*payload, crcOffset);
    return request;
}

} // namespace sim
