#pragma once

#include "ks_firmware_loader/src/bootloader/data_frame.h"

#include <QByteArray>
#include <QtGlobal>

namespace ks {

// The link framing of bootloader frames: start and end bytes, with those and the escape byte escaped.
class DataPacker {
public:
    static constexpr quint8 kSoh = 0x01;
    static constexpr quint8 kEot = 0x04;
    static constexpr quint8 kDle = 0x10;

    explicit DataPacker(quint8 soh = kSoh, quint8 eot = kEot, quint8 dle = kDle);

    quint8 soh() const { return soh_; }
    quint8 eot() const { return eot_; }
    quint8 dle() const { return dle_; }

    QByteArray pack(const DataFrame &frame) const;

    // The response in one datagram; the CRC is left to the caller. Throws Exception for a datagram
    // that is not a frame and RangeError when fewer than 4 bytes remain.
    ResponseFrame unpack(const QByteArray &bytes) const;

private:
    bool isLinkByte(quint8 byte) const;

    quint8 soh_;
    quint8 eot_;
    quint8 dle_;
};

} // namespace ks
