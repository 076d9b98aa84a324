/*
 * Tests for the bootloader frame codec. CmdFrame builds a header from the SID (low byte first) and
 * the command code, then appends a CRC-16 over header and data, low byte first.
 * DataFrame::fromByteList splits received bytes into a two-byte header, the data and a trailing
 * CRC that it keeps as received. ResponseFrame reads the command and status codes out of that
 * header through the code tables. DataPacker::pack wraps a frame between SOH (01) and EOT (04),
 * putting DLE (10) before any link byte, and unpack reverses this.
 */
#include "codec_test_support.h"

#include "ks_firmware_loader/src/checksum/crc.h"
#include "ks_firmware_loader/src/bootloader/data_frame.h"
#include "ks_firmware_loader/src/bootloader/data_packer.h"
#include "ks_firmware_loader/src/async/exceptions.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

using testing_support::hex;
using testing_support::throwsWith;

TEST(CmdFrameTest, ReadBootInfoWithUnknownSid) {
    const CmdFrame frame(0xFFFF, CmdID::readBootInfo, {});
    EXPECT_EQ(frame.header(), hex("FF FF 01"));
    EXPECT_TRUE(frame.data().isEmpty());
    // 0xDCBD is the CRC-16 of FF FF 01, the header alone, since the data is empty.
    EXPECT_EQ(frame.crc(), 0xDCBD);
    // The CRC is appended low byte first: BD then DC.
    EXPECT_EQ(frame.toByteList(), hex("FF FF 01 BD DC"));
    EXPECT_EQ(frame.cmd(), CmdID::readBootInfo);
}

TEST(CmdFrameTest, SidIsLittleEndianAndCrcCoversData) {
    const CmdFrame frame(0x1234, CmdID::programFlash, hex("AA BB"));
    EXPECT_EQ(frame.header(), hex("34 12 20"));
    // toByteList(true) leaves out the CRC.
    EXPECT_EQ(frame.toByteList(true), hex("34 12 20 AA BB"));
    const QByteArray bytes = frame.toByteList();
    // 3 header bytes + 2 data bytes + 2 CRC bytes = 7.
    ASSERT_EQ(bytes.size(), 7);
    const quint16 crc = Crc16().calculate(hex("34 12 20 AA BB"));
    EXPECT_EQ(static_cast<quint8>(bytes.at(5)), crc & 0xFF);
    EXPECT_EQ(static_cast<quint8>(bytes.at(6)), crc >> 8);
    EXPECT_EQ(frame.cmd(), CmdID::programFlash);
}

TEST(DataFrameTest, FromByteListSplitsHeaderDataAndCrc) {
    // The first two bytes form the header and the last two the CRC, read low byte first (34 12
    // gives 0x1234); everything between is data.
    const DataFrame frame = DataFrame::fromByteList(hex("01 00 AA BB CC 34 12"));
    EXPECT_EQ(frame.header(), hex("01 00"));
    EXPECT_EQ(frame.data(), hex("AA BB CC"));
    EXPECT_EQ(frame.crc(), 0x1234);
}

// Four bytes are header and CRC only.
TEST(DataFrameTest, FourBytesGiveEmptyData) {
    const DataFrame frame = DataFrame::fromByteList(hex("01 00 34 12"));
    EXPECT_EQ(frame.header(), hex("01 00"));
    EXPECT_TRUE(frame.data().isEmpty());
    EXPECT_EQ(frame.crc(), 0x1234);
}

TEST(DataFrameTest, ToByteListKeepsTheReceivedCrc) {
    // The CRC FE CA is written back as received, not computed again over 05 03 99.
    EXPECT_EQ(DataFrame::fromByteList(hex("05 03 99 FE CA")).toByteList(), hex("05 03 99 FE CA"));
    EXPECT_EQ(DataFrame::fromByteList(hex("05 03 99 FE CA")).toByteList(true), hex("05 03 99"));
}

TEST(ResponseFrameTest, LooksUpCommandAndStatus) {
    // The header's first byte 0x30 is the command and its second byte 0x11 is the status.
    const ResponseFrame frame(hex("30 11 00 00"));
    EXPECT_EQ(frame.cmd(), CmdID::readProgramCRC);
    EXPECT_EQ(frame.status(), ReturnCode::programCRCError);
}

TEST(ResponseFrameTest, UnknownCodesFailOnLookup) {
    const ResponseFrame unknownCmd(hex("09 00 00 00"));
    // Construction does not look anything up; only cmd() throws for 0x09. Its status byte 00 is
    // ok.
    EXPECT_TRUE(throwsWith<StateError>([&] { unknownCmd.cmd(); }, "No element"));
    EXPECT_EQ(unknownCmd.status(), ReturnCode::ok);
    // 0x06 is not a listed return code.
    const ResponseFrame unknownStatus(hex("01 06 00 00"));
    EXPECT_TRUE(throwsWith<StateError>([&] { unknownStatus.status(); }, "No element"));
}

TEST(DataPackerTest, PacksReadBootInfoWithEscapedCommandByte) {
    // The frame is FF FF 01 BD DC. Its command byte 01 equals SOH, so it gets a DLE: 01, FF FF 10
    // 01 BD DC, 04.
    EXPECT_EQ(DataPacker().pack(CmdFrame(0xFFFF, CmdID::readBootInfo, {})), hex("01 FF FF 10 01 BD DC 04"));
}

// The frame as the link carries it, built the plain way: header and data joined, the CRC over
// the joined bytes, every byte copied and escaped one by one.
QByteArray plainlyPacked(quint16 sid, CmdID cmd, const QByteArray &data) {
    // Header: SID low byte, SID high byte, command code.
    const QByteArray header =
        QByteArray(1, char(sid & 0xFF)) + QByteArray(1, char(sid >> 8)) + QByteArray(1, char(code(cmd)));
    const quint16 crc = Crc16().calculate(header + data);
    const QByteArray unframed = header + data + QByteArray(1, char(crc & 0xFF)) + QByteArray(1, char(crc >> 8));
    QByteArray wire(1, char(DataPacker::kSoh));
    for (const char ch : unframed) {
        const auto byte = static_cast<quint8>(ch);
        // Each SOH, EOT or DLE byte in header, data or CRC is preceded by one DLE.
        if (byte == DataPacker::kSoh || byte == DataPacker::kEot || byte == DataPacker::kDle) {
            wire.append(char(DataPacker::kDle));
        }
        wire.append(ch);
    }
    return wire + QByteArray(1, char(DataPacker::kEot));
}

TEST(DataPackerTest, RequestsAreTheBytesOfThePlainlyBuiltFrame) {
    struct Case {
        const char *name;
        quint16 sid;
        CmdID cmd;
        QByteArray data;
    };
    // All 256 byte values, so the data holds each link byte and every neighbour of one.
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b) {
        everyByte.append(char(b));
    }
    // 0x1004 puts 04 10 into the header and 0x0110 puts 10 01, so escaping is checked inside the
    // SID too. The program frame carries 480 DLE bytes, each doubled on the wire.
    const Case cases[] = {
        {"no data, unknown SID", 0xFFFF, CmdID::readBootInfo, {}},
        {"link bytes in the SID", 0x1004, CmdID::eraseFlash, {}},
        {"SID of link bytes only", 0x0110, CmdID::reserveDevice, {}},
        {"link bytes in the data", 0x1234, CmdID::programFlash, hex("01 04 10 10 04 01 00 FF")},
        {"a full program frame", 0x0A0B, CmdID::programFlash, hex("FFFFFFFFE001") + QByteArray(480, '\x10')},
        {"every byte value", 0x2B1A, CmdID::readProgramCRC, everyByte},
        {"reset", 0x0001, CmdID::resetRun, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DataPacker().pack(CmdFrame(c.sid, c.cmd, c.data)), plainlyPacked(c.sid, c.cmd, c.data));
    }
}

struct EscapeCase {
    const char *name;
    QByteArray raw;
    QByteArray escaped;
};

void PrintTo(const EscapeCase &c, std::ostream *os) { *os << c.name; }

class DataPackerEscapeTest : public ::testing::TestWithParam<EscapeCase> {};

// A response frame's bytes are taken as they are, so pack and unpack can be checked on the same payload.
TEST_P(DataPackerEscapeTest, PacksAndUnpacksTheByte) {
    // The header AA 00 and CRC 34 12 contain no link byte, so only the byte under test changes
    // between payload and wire.
    const QByteArray payload = hex("AA 00") + GetParam().raw + hex("34 12");
    const QByteArray wire = hex("01 AA 00") + GetParam().escaped + hex("34 12 04");
    EXPECT_EQ(DataPacker().pack(DataFrame::fromByteList(payload)), wire);
    // Unpack strips SOH, EOT and the escapes, and keeps the CRC bytes as received.
    EXPECT_EQ(DataPacker().unpack(wire).toByteList(), payload);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, DataPackerEscapeTest,
    ::testing::Values(EscapeCase{"Dle", hex("10"), hex("10 10")}, EscapeCase{"Eot", hex("04"), hex("10 04")},
                      EscapeCase{"Soh", hex("01"), hex("10 01")}, EscapeCase{"Zero", hex("00"), hex("00")},
                      EscapeCase{"Two", hex("02"), hex("02")}, EscapeCase{"Three", hex("03"), hex("03")},
                      EscapeCase{"Eleven", hex("11"), hex("11")}, EscapeCase{"LinkFlagOfMic", hex("7E"), hex("7E")},
                      EscapeCase{"DoubleDle", hex("10 10"), hex("10 10 10 10")}),
    testing_support::caseName);

struct UnpackCase {
    const char *name;
    QByteArray wire;
    QByteArray payload;
};

void PrintTo(const UnpackCase &c, std::ostream *os) { *os << c.name; }

class DataPackerUnpackTest : public ::testing::TestWithParam<UnpackCase> {};

TEST_P(DataPackerUnpackTest, CollectsThePayload) {
    EXPECT_EQ(DataPacker().unpack(GetParam().wire).toByteList(), GetParam().payload);
}

// Unpack takes the first byte as SOH and drops the last byte as EOT. Inside, it drops each DLE and
// keeps the byte after it, whatever that byte is. Unescaped 01 or 04 inside the frame count as
// data, and a DLE right before the final byte is dropped.
INSTANTIATE_TEST_SUITE_P(
    Wire, DataPackerUnpackTest,
    ::testing::Values(UnpackCase{"EscapedDle", hex("01 AA 10 10 BB 34 12 04"), hex("AA 10 BB 34 12")},
                      UnpackCase{"EscapedEotDoesNotEndFrame", hex("01 AA 10 04 BB 34 12 04"), hex("AA 04 BB 34 12")},
                      UnpackCase{"DleBeforeFinalEotIsDropped", hex("01 AA BB 34 12 10 04"), hex("AA BB 34 12")},
                      UnpackCase{"UnescapedLinkBytesAreData", hex("01 AA 01 04 12 04"), hex("AA 01 04 12")},
                      UnpackCase{"EscapeMarksAnyByte", hex("01 10 AA BB CC DD 04"), hex("AA BB CC DD")},
                      UnpackCase{"WorkedExample", hex("01 FF FF 10 01 BD DC 04"), hex("FF FF 01 BD DC")}),
    testing_support::caseName);

TEST(DataPackerTest, UnpackReadsCrcLowByteFirst) {
    // 34 12 gives 0x1234.
    EXPECT_EQ(DataPacker().unpack(hex("01 01 00 34 12 04")).crc(), 0x1234);
}

TEST(DataPackerTest, UnpackDoesNotCheckTheCrc) {
    // The header 02 05 is read as resetRun and commandIgnored, and a CRC of 00 00 passes with no
    // error.
    const ResponseFrame frame = DataPacker().unpack(hex("01 02 05 00 00 04"));
    EXPECT_EQ(frame.cmd(), CmdID::resetRun);
    EXPECT_EQ(frame.status(), ReturnCode::commandIgnored);
    EXPECT_EQ(frame.crc(), 0);
}

TEST(DataPackerTest, ExceptionTextForms) {
    try {
        // 02 where SOH must be.
        DataPacker().unpack(hex("02 04"));
        FAIL() << "threw nothing";
    } catch (const Exception &e) {
        EXPECT_EQ(e.toString(), "Exception: First byte is NOT the SOH");
    }
}

} // namespace
} // namespace ks
