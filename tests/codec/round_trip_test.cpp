/*
 * Randomized round-trip tests: a seeded generator builds inputs, and each test checks kRounds
 * cases against a decoder or an independent reference. The CRC test compares Crc16 with a
 * bit-at-a-time shift register. The bootloader test packs random CmdFrames with DataPacker and
 * unpacks them. The mic test encodes random MicDataFrames, wraps them with LEDC, checks the framed
 * body and decodes it back. Fixed seeds make a failing case repeat, and each assertion prints the
 * bytes involved in hex.
 */
#include "ks_firmware_loader/src/checksum/crc.h"
#include "ks_firmware_loader/src/bootloader/data_frame.h"
#include "ks_firmware_loader/src/bootloader/data_packer.h"
#include "ks_firmware_loader/src/mic/ledc.h"
#include "ks_firmware_loader/src/mic/mic_data_frame.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

namespace ks {
namespace {

// Cases per test; each test seeds its own generator, so runs are reproducible.
constexpr int kRounds = 2000;
constexpr std::array<CmdID, 11> kCmdIDs{CmdID::readBootInfo,      CmdID::resetRun,           CmdID::setTransport,
                                        CmdID::readTransportInfo, CmdID::writeTransportInfo, CmdID::reserveDevice,
                                        CmdID::renewReservation,  CmdID::releaseReservation, CmdID::eraseFlash,
                                        CmdID::programFlash,      CmdID::readProgramCRC};

// One seeded 64-bit Mersenne Twister stream; the order of calls fixes every value drawn.
class RandomSource {
public:
    explicit RandomSource(unsigned seed) : rng_(seed) {}

    // Inclusive on both ends, so between(0, 1) yields 0 or 1.
    qint64 between(qint64 low, qint64 high) { return std::uniform_int_distribution<qint64>(low, high)(rng_); }

    QByteArray bytes(int minLength, int maxLength) {
        QByteArray out;
        // The length is drawn first, so bytes(0, 64) can return an empty array.
        const qint64 length = between(minLength, maxLength);
        for (qint64 i = 0; i < length; ++i) {
            out.append(static_cast<char>(between(0, 0xFF)));
        }
        return out;
    }

    // Latin-1 text without the terminator byte.
    QString text() {
        QString out;
        const qint64 length = between(0, 20);
        for (qint64 i = 0; i < length; ++i) {
            // Starting at 1 leaves out code unit 0, and stopping at 0xFF keeps every character
            // within Latin-1.
            out.append(QChar(static_cast<char16_t>(between(1, 0xFF))));
        }
        return out;
    }

private:
    std::mt19937_64 rng_;
};

// Plain shift-register CRC-16/XMODEM, one bit at a time, as an independent reference.
quint16 bitwiseXmodem(const QByteArray &bytes) {
    quint16 crc = 0;
    for (const char ch : bytes) {
        crc ^= static_cast<quint16>(static_cast<quint8>(ch) << 8);
        for (int bit = 0; bit < 8; ++bit) {
            // Shift left one bit, and XOR in the polynomial 0x1021 when the bit shifted out was
            // set.
            crc = (crc & 0x8000) ? static_cast<quint16>((crc << 1) ^ 0x1021) : static_cast<quint16>(crc << 1);
        }
    }
    return crc;
}

TEST(RoundTripTest, Crc16AgreesWithBitwiseReference) {
    RandomSource random(1);
    for (int i = 0; i < kRounds; ++i) {
        // Lengths start at 0, so the empty input is covered; both sides must then return the start
        // value 0.
        const QByteArray bytes = random.bytes(0, 64);
        ASSERT_EQ(Crc16().calculate(bytes), bitwiseXmodem(bytes)) << bytes.toHex(' ').toStdString();
    }
}

TEST(RoundTripTest, PackedBootloaderFramesUnpackToTheirBytes) {
    RandomSource random(2);
    const DataPacker packer;
    for (int i = 0; i < kRounds; ++i) {
        // Any 16-bit first field, one of the listed commands, and a payload of 0 to 64 bytes.
        const CmdFrame frame(static_cast<quint16>(random.between(0, 0xFFFF)),
                             kCmdIDs[static_cast<std::size_t>(random.between(0, kCmdIDs.size() - 1))],
                             random.bytes(0, 64));
        const QByteArray wire = packer.pack(frame);
        ASSERT_EQ(packer.unpack(wire).toByteList(), frame.toByteList()) << wire.toHex(' ').toStdString();
    }
}

MdtValue randomValue(RandomSource &random, MDT type) {
    switch (type) {
    case MDT::bool_: return random.between(0, 1) == 1;
    case MDT::byte: return random.between(0, 0xFF);
    case MDT::uint16: return random.between(0, 0xFFFF);
    // The int32 and uint32 bounds need qint64 to hold their extremes.
    case MDT::int32: return random.between(-0x80000000LL, 0x7FFFFFFFLL);
    case MDT::uint32: return random.between(0, 0xFFFFFFFFLL);
    case MDT::string: return random.text();
    case MDT::bytes: return random.bytes(1, 300);
    }
    return {};
}

// A frame whose bytes field's count is the value before it, as the link requires.
MicDataFrame randomMicFrame(RandomSource &random) {
    // Draws a raw number from 0 to 28 and casts it to MicCmd.
    const MicCmd cmd = static_cast<MicCmd>(random.between(0, 28));
    QList<MdtValue> data;
    for (const MDT type : payload(cmd)) {
        data.append(randomValue(random, type));
        if (type == MDT::bytes) {
            // A 37-byte field sets the preceding value to 37; indexing size() - 2 requires a bytes
            // field never to come first.
            data[data.size() - 2] = static_cast<qint64>(std::get<QByteArray>(data.back()).size());
        }
    }
    return MicDataFrame(cmd, data);
}

TEST(RoundTripTest, MicFramesSurviveEncodingAndLinkFraming) {
    RandomSource random(3);
    for (int i = 0; i < kRounds; ++i) {
        const MicDataFrame frame = randomMicFrame(random);
        const QByteArray wire = LEDC::pack(frame.toBytes());
        SCOPED_TRACE(wire.toHex(' ').toStdString());
        // Drops the first and last byte, so the checks below cover only the body.
        const QByteArray body = wire.sliced(1, wire.size() - 2);
        ASSERT_FALSE(body.contains('\x7E'));
        ASSERT_FALSE(body.contains('\x7F'));
        // unpack strips the framing and fromBytes decodes; the result must equal the original
        // frame.
        ASSERT_EQ(MicDataFrame::fromBytes(LEDC::unpack(wire)), frame);
    }
}

} // namespace
} // namespace ks
