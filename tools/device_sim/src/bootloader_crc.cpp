#include "bootloader_crc.h"

namespace sim {

namespace {

constexpr quint16 polynomial = 0x1021;
constexpr quint16 topBit = 0x8000;

} // namespace

// Bit by bit on purpose: a different method from the product's table, so that the two cannot share a slip.
quint16 bootloaderCrc16(const QByteArray &bytes) {
    quint16 crc = 0;
    for (const char byte : bytes) {
        crc ^= static_cast<quint16>(static_cast<quint8>(byte) << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & topBit) ? static_cast<quint16>((crc << 1) ^ polynomial) : static_cast<quint16>(crc << 1);
        }
    }
    return crc;
}

} // namespace sim
