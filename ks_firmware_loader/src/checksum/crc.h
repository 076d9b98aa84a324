#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <array>

namespace ks {

// A checksum over a list of bytes; both kinds fit in 16 bits.
class Crc {
public:
    virtual ~Crc() = default;

    virtual quint16 calculate(const QByteArray &bytes) const = 0;

    // Throws CrcException when the checksum of bytes differs from expected.
    void verify(const QByteArray &bytes, quint16 expected) const;
};

// CRC-16/XMODEM, four bits at a time: the devices' bootloader computes it this way.
class Crc16 : public Crc {
public:
    quint16 calculate(const QByteArray &bytes) const override;

    // Carries a CRC computed over earlier bytes on over the next ones, so a frame's parts need
    // not be joined first: continueOver(calculate(a), b) equals calculate(a + b).
    quint16 continueOver(quint16 crc, QByteArrayView bytes) const;

private:
    static constexpr std::array<quint16, 16> table_ = [] {
        std::array<quint16, 16> t{};
        for (quint16 i = 0; i < t.size(); ++i) {
            t[i] = static_cast<quint16>(i * 0x1021);
        }
        return t;
    }();
    // The same CRC a whole byte at a time: entry b is two four-bit steps of the table above over
    // b, so each byte costs one look-up instead of two.
    static constexpr std::array<quint16, 256> byteTable_ = [] {
        std::array<quint16, 256> t{};
        for (int b = 0; b < 256; ++b) {
            quint16 crc = static_cast<quint16>(b << 8);
            crc = static_cast<quint16>((crc << 4) ^ table_[(crc >> 12) & 0xF]);
            crc = static_cast<quint16>((crc << 4) ^ table_[(crc >> 12) & 0xF]);
            t[static_cast<std::size_t>(b)] = crc;
        }
        return t;
    }();
};

// The two's complement of the byte sum, so that bytes plus checksum add up to 0 mod 256.
class Crc8 : public Crc {
public:
    quint16 calculate(const QByteArray &bytes) const override;
};

} // namespace ks
