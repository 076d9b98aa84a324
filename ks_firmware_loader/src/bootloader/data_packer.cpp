/*
 * Wraps frames for the link and unwraps received datagrams. pack writes the start byte, then
 * header, data and CRC with every link byte preceded by the escape byte, then the end byte. unpack
 * checks both end bytes, drops the escapes and hands the rest to ResponseFrame.
 */
#include "ks_firmware_loader/src/bootloader/data_packer.h"

#include "ks_firmware_loader/src/async/exceptions.h"

namespace ks {

DataPacker::DataPacker(quint8 soh, quint8 eot, quint8 dle) : soh_(soh), eot_(eot), dle_(dle) {}

bool DataPacker::isLinkByte(quint8 byte) const { return byte == soh_ || byte == eot_ || byte == dle_; }

QByteArray DataPacker::pack(const DataFrame &frame) const {
    const char crc[] = {static_cast<char>(frame.crc() & 0xFF), static_cast<char>(frame.crc() >> 8)};
    const QByteArrayView parts[] = {frame.header(), frame.data(), QByteArrayView(crc, sizeof crc)};
    qsizetype unframed = 0;
    for (const QByteArrayView part : parts) {
        unframed += part.size();
    }
    // Room for every byte escaped, written in place and cut to length once.
    QByteArray out(2 + 2 * unframed, Qt::Uninitialized);
    char *next = out.data();
    *next++ = static_cast<char>(soh_);
    for (const QByteArrayView part : parts) {
        for (const char ch : part) {
            if (isLinkByte(static_cast<quint8>(ch))) {
                *next++ = static_cast<char>(dle_);
            }
            *next++ = ch;
        }
    }
    *next++ = static_cast<char>(eot_);
    // Cut to the bytes actually written: e.g. 5 unframed bytes reserve 12, and with one of them
    // escaped the frame is 1 + 6 + 1 = 8 bytes.
    out.truncate(next - out.constData());
    return out;
}

ResponseFrame DataPacker::unpack(const QByteArray &bytes) const {
    if (bytes.isEmpty() || static_cast<quint8>(bytes.front()) != soh_) {
        throw Exception(QStringLiteral("First byte is NOT the SOH"));
    }
    if (bytes.size() < 2 || static_cast<quint8>(bytes.back()) != eot_) {
        throw Exception(QStringLiteral("Last byte is NOT EOF"));
    }
    QByteArray payload;
    bool escaped = false;
    // An escape byte is dropped and the byte after it kept as data even if it is a link byte; a
    // lone escape at the end is dropped.
    for (const char ch : bytes.sliced(1, bytes.size() - 2)) {
        if (!escaped && static_cast<quint8>(ch) == dle_) {
            escaped = true;
            continue;
        }
        escaped = false;
        payload.append(ch);
    }
    return ResponseFrame(payload);
}

} // namespace ks
