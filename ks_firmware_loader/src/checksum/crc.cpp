/*
 * Computes the two checksums; verify accepts a frame only when calculate over its bytes equals the
 * expected value, so either kind can check one.
 */
#include "ks_firmware_loader/src/checksum/crc.h"

#include "ks_firmware_loader/src/async/exceptions.h"

namespace ks {

void Crc::verify(const QByteArray &bytes, quint16 expected) const {
    if (calculate(bytes) != expected) {
        throw CrcException();
    }
}

quint16 Crc16::calculate(const QByteArray &bytes) const { return continueOver(0, bytes); }

quint16 Crc16::continueOver(quint16 crc, QByteArrayView bytes) const {
    for (const char ch : bytes) {
        const auto c = static_cast<quint8>(ch);
        // The CRC's top byte meets the next input byte in one look-up, while its low byte moves up
        // to make room.
        crc = static_cast<quint16>((crc << 8) ^ byteTable_[((crc >> 8) ^ c) & 0xFF]);
    }
    return crc;
}

quint16 Crc8::calculate(const QByteArray &bytes) const {
    quint8 sum = 0;
    for (const char ch : bytes) {
        sum = static_cast<quint8>(sum + static_cast<quint8>(ch));
    }
    // The sum is negated: for bytes 0x01 and 0x02 the sum is 3 and the result is 0xFD, and 3 +
    // 0xFD is 0 mod 256.
    return static_cast<quint8>(-sum);
}

} // namespace ks
