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
        quint16 t = table_[((c >> 4) ^ (crc >> 12)) & 0xF];
        crc = static_cast<quint16>((crc << 4) ^ t);
        t = table_[((crc >> 12) ^ c) & 0xF];
        crc = static_cast<quint16>((crc << 4) ^ t);
    }
    return crc;
}

quint16 Crc8::calculate(const QByteArray &bytes) const {
    quint8 sum = 0;
    for (const char ch : bytes) {
        sum = static_cast<quint8>(sum + static_cast<quint8>(ch));
    }
    return static_cast<quint8>(-sum);
}

} // namespace ks
