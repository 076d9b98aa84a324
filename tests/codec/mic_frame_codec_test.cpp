/*
 * Checks MicDataFrame, a command plus its list of field values, and LEDC, the framing that wraps
 * an encoded frame on the wire. A frame encodes as its command code byte followed by each value in
 * the command's field types. Decoding reads the code, cuts each field from the remaining bytes and
 * ignores whatever is left. LEDC::pack adds flags, escapes and a checksum byte, and unpack
 * reverses this. Equality and both hashes compare command and values by content.
 */
#include "codec_test_support.h"

#include "ks_firmware_loader/src/async/exceptions.h"
#include "ks_firmware_loader/src/mic/ledc.h"
#include "ks_firmware_loader/src/mic/mic_cmd_err.h"
#include "ks_firmware_loader/src/mic/mic_data_frame.h"

#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

#include <unordered_set>

namespace ks {
namespace {

using testing_support::hex;
using testing_support::throwsWith;

TEST(MicDataFrameTest, RenameRequestCarriesBothPathsTerminated) {
    // Each path carries its own terminating zero, making 10 and 14 bytes after the code byte 07.
    const MicDataFrame frame(MicCmd::fileRenameReq, {QStringLiteral("/xfer.dat"), QStringLiteral("/update.cyacd")});
    EXPECT_EQ(frame.toBytes(), hex("07") + QByteArray("/xfer.dat", 10) + QByteArray("/update.cyacd", 14));
}

TEST(MicDataFrameTest, AStringWithANulCannotBeSentSinceItWouldReadBackSplit) {
    // A zero inside the first path would end that string early when read back, so toBytes refuses
    // it.
    const MicDataFrame frame(MicCmd::fileRenameReq, {QString::fromLatin1("/a\0b", 4), QStringLiteral("/c")});
    EXPECT_THROW(frame.toBytes(), ArgumentError);
}

TEST(MicDataFrameTest, DownloadDataStuffsTheFlagInsideTheData) {
    const MicDataFrame frame(MicCmd::fileDownloadDataInd, {qint64(1), qint64(3), hex("7E 01 02")});
    const QByteArray message = frame.toBytes();
    // The 7E inside the bytes field goes into the message unchanged; only LEDC escapes it.
    EXPECT_EQ(message, hex("0D 01 00 00 00 03 00 7E 01 02"));
    const QByteArray wire = LEDC::pack(message);
    // On the wire the inner 7E becomes 7D 5E, and the frame is wrapped in 7E flags with the
    // checksum byte 6E before the closing flag.
    EXPECT_EQ(wire, hex("7E 0D 01 00 00 00 03 00 7D 5E 01 02 6E 7E"));
    EXPECT_EQ(MicDataFrame::fromBytes(LEDC::unpack(wire)), frame);
}

struct PackCase {
    const char *name;
    QByteArray message;
    QByteArray wire;
};

void PrintTo(const PackCase &c, std::ostream *os) { *os << c.name; }

class LedcPackTest : public ::testing::TestWithParam<PackCase> {};

TEST_P(LedcPackTest, PacksAndUnpacks) {
    EXPECT_EQ(LEDC::pack(GetParam().message), GetParam().wire);
    EXPECT_EQ(LEDC::unpack(GetParam().wire), GetParam().message);
}

// In each case the checksum byte brings the sum of the message bytes to a multiple of 256, as 01 +
// FF and 0F + F1 show, and an empty message gets 00. A message or checksum byte equal to 7D, 7E or
// 7F goes out as 7D followed by that byte with bit 5 flipped, so the checksum 7D for the message
// 83 appears as 7D 5D.
INSTANTIATE_TEST_SUITE_P(Wire, LedcPackTest,
                         ::testing::Values(PackCase{"ExitRemoteCtrlReq", hex("01"), hex("7E 01 FF 7E")},
                                           PackCase{"DownloadCompleteWithZeroChecksum", hex("0F 00 00 00 00"),
                                                    hex("7E 0F 00 00 00 00 F1 7E")},
                                           PackCase{"ChecksumIsStuffed", hex("83"), hex("7E 83 7D 5D 7E")},
                                           PackCase{"FlagInMessage", hex("7E"), hex("7E 7D 5E 82 7E")},
                                           PackCase{"AbortInMessage", hex("7F"), hex("7E 7D 5F 81 7E")},
                                           PackCase{"EscapeInMessage", hex("7D"), hex("7E 7D 5D 83 7E")},
                                           PackCase{"EmptyMessage", QByteArray(), hex("7E 00 7E")}),
                         testing_support::caseName);

TEST(MicDataFrameTest, EncodesFramesFromTheirCommands) {
    EXPECT_EQ(MicDataFrame(MicCmd::exitRemoteCtrlReq, {}).toBytes(), hex("01"));
    EXPECT_EQ(MicDataFrame(MicCmd::fileDownloadCompleteInd, {qint64(0)}).toBytes(), hex("0F 00 00 00 00"));
    // 600 is 0x258, written as 58 02 00 00.
    EXPECT_EQ(MicDataFrame(MicCmd::fileDownloadReq, {qint64(600), QStringLiteral("/xfer.dat")}).toBytes(),
              hex("0B 58 02 00 00") + QByteArray("/xfer.dat", 10));
    EXPECT_EQ(MicDataFrame(MicCmd::none, {}).toBytes(), hex("FF"));
}

// A value count that does not match the command fails before any field is encoded, and the message
// writes the command as MicCmd.<name>.
TEST(MicDataFrameTest, WrongValueCountFailsWithTheCommandsTextForm) {
    const MicDataFrame tooFew(MicCmd::fileRenameReq, {QStringLiteral("/xfer.dat")});
    EXPECT_TRUE(
        throwsWith<MicDataException>([&] { tooFew.toBytes(); }, "Invalid data length for MicCmd.fileRenameReq"));
    const MicDataFrame tooMany(MicCmd::exitRemoteCtrlReq, {true});
    EXPECT_TRUE(
        throwsWith<MicDataException>([&] { tooMany.toBytes(); }, "Invalid data length for MicCmd.exitRemoteCtrlReq"));
}

// With the count right, a value outside its field's range fails with that field's ArgumentError
// rather than a MicDataException.
TEST(MicDataFrameTest, ValueOfTheWrongTypeFailsAsItsField) {
    const MicDataFrame frame(MicCmd::fileDownloadCompleteInd, {qint64(0x100000000LL)});
    EXPECT_TRUE(throwsWith<ArgumentError>([&] { frame.toBytes(); }, "Invalid value range for MDT_UINT[16|32]"));
}

TEST(MicDataFrameTest, DecodesDataConfirmAndIgnoresTrailingBytes) {
    // The two four-byte fields give 0 and 5, and the trailing AB CD are left unread without error.
    const MicDataFrame frame = MicDataFrame::fromBytes(hex("0E 00 00 00 00 05 00 00 00 AB CD"));
    EXPECT_EQ(frame.cmd(), MicCmd::fileDownloadDataCfm);
    EXPECT_EQ(frame.data(), (QList<MdtValue>{qint64(0), qint64(5)}));
}

TEST(MicDataFrameTest, NegativeStatusMapsToFileNotFound) {
    const MicDataFrame frame = MicDataFrame::fromBytes(hex("0C 00 FF FF FF"));
    ASSERT_EQ(frame.data().size(), 1);
    EXPECT_EQ(frame.data().front(), MdtValue(qint64(-256)));
    // -256 is the int32 00 FF FF FF, and micCmdErrFromCode maps that code to fileNotFound.
    EXPECT_EQ(micCmdErrFromCode(std::get<qint64>(frame.data().front())), MicCmdErr::fileNotFound);
}

TEST(MicDataFrameTest, StringsEndAtTheFirstZero) {
    // After the code 00 and the bool 01, the string takes 4F 4B up to the first zero, and the
    // following 58 00 is ignored.
    const MicDataFrame frame = MicDataFrame::fromBytes(hex("00 01 4F 4B 00 58 00"));
    EXPECT_EQ(frame, MicDataFrame(MicCmd::startRemoteCtrlModeReply, {true, QStringLiteral("OK")}));
}

TEST(MicDataFrameTest, UnterminatedTextIsAnEmptyCut) {
    // Without a zero the string's cut is empty, so the field decoder reports a length error rather
    // than a missing terminator.
    EXPECT_TRUE(throwsWith<ArgumentError>([] { MicDataFrame::fromBytes(hex("00 01 4F 4B")); },
                                          "Invalid data length for MDT_STRING"));
}

TEST(MicDataFrameTest, BytesFieldTakesTheCountBeforeIt) {
    // The uint16 count 2 before the bytes field takes AA BB, and CC is left over and ignored.
    const MicDataFrame frame = MicDataFrame::fromBytes(hex("16 02 00 00 00 02 00 AA BB CC"));
    EXPECT_EQ(frame, MicDataFrame(MicCmd::fileUploadDataInd, {qint64(2), qint64(2), hex("AA BB")}));
}

TEST(MicDataFrameTest, CommandWithoutFieldsDecodesFromItsCodeAlone) {
    EXPECT_EQ(MicDataFrame::fromBytes(hex("FF")), MicDataFrame(MicCmd::none, {}));
    // A command with no fields ignores any bytes after its code.
    EXPECT_EQ(MicDataFrame::fromBytes(hex("11 01 02")), MicDataFrame(MicCmd::fileXferAbortReq, {}));
}

TEST(MicDataFrameEqualityTest, ComparesCommandAndValuesByContent) {
    const MicDataFrame a(MicCmd::fileUploadDataInd, {qint64(1), qint64(2), hex("AA BB")});
    const MicDataFrame same(MicCmd::fileUploadDataInd, {qint64(1), qint64(2), hex("AA BB")});
    EXPECT_EQ(a, same);
    EXPECT_EQ(qHash(a), qHash(same));
    EXPECT_EQ(std::hash<MicDataFrame>()(a), std::hash<MicDataFrame>()(same));

    // Each frame differs from a in one respect: the command, one data byte, one integer, or the
    // number of values.
    const std::vector<MicDataFrame> different{
        MicDataFrame(MicCmd::fileDownloadDataInd, {qint64(1), qint64(2), hex("AA BB")}),
        MicDataFrame(MicCmd::fileUploadDataInd, {qint64(1), qint64(2), hex("AA BC")}),
        MicDataFrame(MicCmd::fileUploadDataInd, {qint64(1), qint64(3), hex("AA BB")}),
        MicDataFrame(MicCmd::fileUploadDataInd, {qint64(1), qint64(2)}),
    };
    for (const MicDataFrame &other : different) {
        EXPECT_NE(a, other);
    }
}

TEST(MicDataFrameEqualityTest, FlagIsNotEqualToInteger) {
    // true and qint64(1) are different alternatives of the value, so the two frames compare
    // unequal.
    EXPECT_NE(MicDataFrame(MicCmd::exitRemoteCtrlReply, {true}),
              MicDataFrame(MicCmd::exitRemoteCtrlReply, {qint64(1)}));
}

TEST(MicDataFrameEqualityTest, EqualFramesMeetInHashedSets) {
    QSet<MicDataFrame> qset;
    std::unordered_set<MicDataFrame> stdset;
    for (int i = 0; i < 2; ++i) {
        const MicDataFrame frame(MicCmd::fileRenameReq, {QStringLiteral("/a"), QStringLiteral("/b")});
        qset.insert(frame);
        stdset.insert(frame);
    }
    // The same two paths in reverse order make a different frame, so each set ends up with two
    // entries.
    qset.insert(MicDataFrame(MicCmd::fileRenameReq, {QStringLiteral("/b"), QStringLiteral("/a")}));
    stdset.insert(MicDataFrame(MicCmd::fileRenameReq, {QStringLiteral("/b"), QStringLiteral("/a")}));
    EXPECT_EQ(qset.size(), 2);
    EXPECT_EQ(stdset.size(), 2u);
}

TEST(LedcUnpackTest, StuffedFlagIsData) {
    const QByteArray message = hex("7E");
    EXPECT_EQ(LEDC::unpack(hex("7E 7D 5E 82 7E")), message);
}

TEST(LedcUnpackTest, FlagsMayStandAnywhere) {
    // Flags are dropped wherever they stand, inside the message or missing at both ends, and the
    // last byte left, F1 or FF, is the checksum.
    EXPECT_EQ(LEDC::unpack(hex("7E 7E 0F 00 7E 00 00 7E 00 F1 7E 7E")), hex("0F 00 00 00 00"));
    EXPECT_EQ(LEDC::unpack(hex("01 FF")), hex("01"));
}

TEST(LedcUnpackTest, ByteAfterEscapeIsTakenWhateverItIs) {
    EXPECT_EQ(LEDC::unpack(hex("7E 7D 5F 81 7E")), hex("7F"));
    // An escaped abort or escape byte is data, not a failure.
    EXPECT_EQ(LEDC::unpack(hex("7E 7D 7F 7D 7D 44 7E")), hex("5F 5D"));
}

TEST(LedcUnpackTest, ChecksumMismatchThrowsCrcException) {
    // 01 + FE is not a multiple of 256, so the check fails.
    EXPECT_TRUE(throwsWith<CrcException>([] { LEDC::unpack(hex("7E 01 FE 7E")); }));
}

TEST(LedcUnpackTest, AbortByteTextForm) {
    try {
        LEDC::unpack(hex("7E 01 7F FF 7E"));
        FAIL() << "threw nothing";
    } catch (const LEDCException &e) {
        // toString puts the class name before the message.
        EXPECT_EQ(e.toString(), "LEDCException: abort byte found in data");
    }
}

} // namespace
} // namespace ks
