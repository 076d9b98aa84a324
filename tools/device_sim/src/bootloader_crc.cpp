#include "tools/device_sim/src/bootloader_crc.h"

#include <array>

namespace sim {

namespace {

constexpr quint16 polynomial = 0x1021;
constexpr quint16 topBit = 0x8000;

constexpr quint16 crcOfByte(quint16 crc) {
    for (int bit = 0; bit < 8; ++bit) {
        crc = (crc & topBit) ? static_cast<quint16>((crc << 1) ^ polynomial) : static_cast<quint16>(crc << 1);
    }
    return crc;
}

// A byte-wise table built bit by bit: a different method from the product's nibble table, so that
// the two cannot share a slip, and fast enough for many devices at once.
constexpr std::array<quint16, 256> byteTable = [] {
    std::array<quint16, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        table[static_cast<std::size_t>(byte)] = crcOfByte(static_cast<quint16>(byte << 8));
    }
    return table;
}();

} // namespace

quint16 bootloaderCrc16(const QByteArray &bytes) {
    quint16 crc = 0;
    for (const char byte : bytes) {
        const auto index = static_cast<quint8>((crc >> 8) ^ static_cast<quint8>(byte));
        crc = static_cast<quint16>((crc << 8) ^ byteTable[index]);
    }
    return crc;
}

} // namespace sim
