#pragma once

#include <QByteArray>

namespace ks {

// The microphone link framing: flag bytes around a byte-stuffed message and its Crc8.
class LEDC {
public:
    static QByteArray pack(const QByteArray &message);

    // The message with its checksum verified and removed. Throws LEDCException for an abort byte,
    // CrcException for a checksum mismatch and RangeError when nothing is left after unstuffing.
    static QByteArray unpack(const QByteArray &frame);
};

} // namespace ks
