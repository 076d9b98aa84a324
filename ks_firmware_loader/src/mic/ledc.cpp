/*
 * Frames microphone link messages. pack appends a Crc8 of the message, escapes every flag, abort
 * and escape byte, and wraps the result in flag bytes; unpack undoes that and verifies the
 * checksum.
 */
#include "ks_firmware_loader/src/mic/ledc.h"

#include "ks_firmware_loader/src/checksum/crc.h"
#include "ks_firmware_loader/src/async/exceptions.h"

#include <QtGlobal>

namespace ks {

namespace {

constexpr quint8 kFlag = 0x7E;
constexpr quint8 kAbort = 0x7F;
constexpr quint8 kEscape = 0x7D;
constexpr quint8 kEscapeXor = 0x20;

bool needsStuffing(quint8 byte) { return byte == kFlag || byte == kAbort || byte == kEscape; }

} // namespace

QByteArray LEDC::pack(const QByteArray &message) {
    QByteArray body = message;
    body.append(static_cast<char>(Crc8().calculate(message)));
    QByteArray out(1, static_cast<char>(kFlag));
    for (const char ch : body) {
        const auto byte = static_cast<quint8>(ch);
        if (needsStuffing(byte)) {
            out.append(static_cast<char>(kEscape));
            // The escape byte is followed by the byte with bit 0x20 flipped: 0x7E goes out as 7D
            // 5E, and unpack flips it back.
            out.append(static_cast<char>(byte ^ kEscapeXor));
        } else {
            out.append(ch);
        }
    }
    out.append(static_cast<char>(kFlag));
    return out;
}

QByteArray LEDC::unpack(const QByteArray &frame) {
    QByteArray out;
    bool escape = false;
    for (const char ch : frame) {
        const auto byte = static_cast<quint8>(ch);
        if (escape) {
            out.append(static_cast<char>(byte ^ kEscapeXor));
            escape = false;
        } else if (byte == kAbort) {
            throw LEDCException(QStringLiteral("abort byte found in data"));
        } else if (byte == kEscape) {
            escape = true;
        } else if (byte != kFlag) {
            out.append(ch);
        }
    }
    if (out.isEmpty()) {
        throw RangeError(QStringLiteral("No checksum in an empty frame"));
    }
    // The last unstuffed byte is the checksum, checked against the bytes before it.
    const auto checksum = static_cast<quint8>(out.back());
    out.chop(1);
    Crc8().verify(out, checksum);
    return out;
}

} // namespace ks
