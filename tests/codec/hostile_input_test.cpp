/*
 * Drives each decoder with malformed input and checks that it fails with the expected exception
 * kind and, where one is given, its message. Each HostileCase pairs a readable name with a closure
 * that runs one decoder on hex-parsed bytes and reports through throwsWith; the parameterized test
 * only runs the closure, so a new case is one more entry in a Values list. The MDT tests loop over
 * field types directly. A seeded fuzz loop feeds random bytes to every decoder and requires that
 * only the library's error kinds come out.
 */
#include "codec_test_support.h"

#include "ks_firmware_loader/src/bootloader/data_frame.h"
#include "ks_firmware_loader/src/bootloader/data_packer.h"
#include "ks_firmware_loader/src/async/exceptions.h"
#include "ks_firmware_loader/src/mic/ledc.h"
#include "ks_firmware_loader/src/mic/mdt.h"
#include "ks_firmware_loader/src/mic/mic_data_frame.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace ks {
namespace {

using testing_support::hex;
using testing_support::throwsWith;

// One hostile input: name labels the test instance and its failure output, and outcome performs
// the decode and returns whether it threw as required.
struct HostileCase {
    const char *name;
    std::function<::testing::AssertionResult()> outcome;
};

// Makes gtest show a parameter by its name rather than as raw object bytes.
void PrintTo(const HostileCase &c, std::ostream *os) { *os << c.name; }

class HostileInputTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileInputTest, FailsWithItsDocumentedError) { EXPECT_TRUE(GetParam().outcome()); }

template <typename E>
HostileCase unpackFrame(const char *name, const char *wire, std::optional<QString> message) {
    // The outer lambda captures wire and message by value so the case outlives this helper call;
    // the inner lambda runs only inside throwsWith.
    return {name, [=] { return throwsWith<E>([&] { DataPacker().unpack(hex(wire)); }, message); }};
}

template <typename E>
HostileCase unpackLedc(const char *name, const char *wire, std::optional<QString> message) {
    return {name, [=] { return throwsWith<E>([&] { LEDC::unpack(hex(wire)); }, message); }};
}

template <typename E>
HostileCase decodeMessage(const char *name, const char *bytes, std::optional<QString> message) {
    return {name, [=] { return throwsWith<E>([&] { MicDataFrame::fromBytes(hex(bytes)); }, message); }};
}

// No message is checked here, only that a RangeError is thrown.
HostileCase shortResponse(const char *name, const char *bytes) {
    return {name, [=] { return throwsWith<RangeError>([&] { DataFrame::fromByteList(hex(bytes)); }); }};
}

const QString kNoSoh = QStringLiteral("First byte is NOT the SOH");
const QString kNoEof = QStringLiteral("Last byte is NOT EOF");
const QString kAbort = QStringLiteral("abort byte found in data");
const QString kNoElement = QStringLiteral("No element");

// In these DataPacker frames 01 opens, 04 closes and 10 escapes, as the expected messages show.
// Start and end are checked before the contents, which is why an empty input reports the missing
// SOH and a lone 01 reports the missing EOF. Content under four bytes after unescaping gives
// RangeError: in EscapesShrinkBelowFour the six inner bytes 10 10 10 04 10 01 become 10 04 01,
// three bytes.
INSTANTIATE_TEST_SUITE_P(
    DataPackerUnpack, HostileInputTest,
    ::testing::Values(unpackFrame<Exception>("Empty", "", kNoSoh), unpackFrame<Exception>("LoneSoh", "01", kNoEof),
                      unpackFrame<Exception>("LoneEot", "04", kNoSoh),
                      unpackFrame<Exception>("LoneEscape", "10", kNoSoh),
                      unpackFrame<Exception>("EscapeAtTheEnd", "01 AA BB CC DD 10", kNoEof),
                      unpackFrame<Exception>("NoEnd", "01 AA BB CC DD", kNoEof),
                      unpackFrame<Exception>("Garbage", "FF 00 12 04", kNoSoh),
                      unpackFrame<RangeError>("StartAndEndOnly", "01 04", std::nullopt),
                      unpackFrame<RangeError>("OnlyAnEscapeInside", "01 10 04", std::nullopt),
                      unpackFrame<RangeError>("ThreeBytesInside", "01 AA BB CC 04", std::nullopt),
                      unpackFrame<RangeError>("EscapesShrinkBelowFour", "01 10 10 10 04 10 01 04", std::nullopt)),
    testing_support::caseName);

// Lists of zero, one and three bytes are each too short for DataFrame::fromByteList and give
// RangeError.
INSTANTIATE_TEST_SUITE_P(DataFrameFromByteList, HostileInputTest,
                         ::testing::Values(shortResponse("Empty", ""), shortResponse("OneByte", "01"),
                                           shortResponse("ThreeBytes", "01 00 34")),
                         testing_support::caseName);

// LEDC input fails in three ways. RangeError comes when no byte is left once flags are removed or
// when an escape has nothing after it. LEDCException comes when an unescaped 7F appears anywhere.
// CrcException comes when bytes remain but the check fails. Garbage has no flags at all yet still
// reaches the checksum, because flags are optional. In EscapedFlagBreaksChecksum the 7D makes the
// next 7E data rather than a flag, which leaves bytes that fail the check.
INSTANTIATE_TEST_SUITE_P(LedcUnpack, HostileInputTest,
                         ::testing::Values(unpackLedc<RangeError>("Empty", "", std::nullopt),
                                           unpackLedc<RangeError>("LoneFlag", "7E", std::nullopt),
                                           unpackLedc<RangeError>("FlagsOnly", "7E 7E 7E", std::nullopt),
                                           unpackLedc<RangeError>("LoneEscape", "7D", std::nullopt),
                                           unpackLedc<RangeError>("EscapeBeforeEndFlag", "7E 7D", std::nullopt),
                                           unpackLedc<LEDCException>("LoneAbort", "7F", kAbort),
                                           unpackLedc<LEDCException>("AbortInBody", "7E 01 7F FF 7E", kAbort),
                                           unpackLedc<LEDCException>("AbortAfterFlag", "7E 7F", kAbort),
                                           unpackLedc<CrcException>("OneDataByte", "7E 05 7E", std::nullopt),
                                           unpackLedc<CrcException>("Garbage", "12 34 56", std::nullopt),
                                           unpackLedc<CrcException>("EscapedFlagBreaksChecksum", "7E 01 7D 7E 7E",
                                                                    std::nullopt)),
                         testing_support::caseName);

// The first byte selects the command, and an unknown code gives StateError from the lookup.
// Running out of bytes in a fixed-size field or a counted bytes field gives RangeError, as in
// BytesCountBeyondData, where a count of 5 has only AA BB after it. A string with no zero, or a
// bytes field whose count is zero, yields an empty cut, which the field decoder rejects with an
// ArgumentError about its length.
INSTANTIATE_TEST_SUITE_P(
    MicDataFrameFromBytes, HostileInputTest,
    ::testing::Values(
        decodeMessage<RangeError>("Empty", "", std::nullopt),
        decodeMessage<StateError>("UnknownCode", "1D", kNoElement),
        decodeMessage<StateError>("GarbageCode", "7E 00 00", kNoElement),
        decodeMessage<RangeError>("MissingBool", "00", std::nullopt),
        decodeMessage<RangeError>("MissingByte", "1C", std::nullopt),
        decodeMessage<RangeError>("ShortInt32", "0E 00 00", std::nullopt),
        decodeMessage<RangeError>("ShortSecondUint32", "06 01 00 02 03 04 05 06 07 08", std::nullopt),
        decodeMessage<RangeError>("BytesCountBeyondData", "0D 01 00 00 00 05 00 AA BB", std::nullopt),
        decodeMessage<RangeError>("BytesMaxCountNoData", "0D 01 00 00 00 FF FF", std::nullopt),
        decodeMessage<ArgumentError>("BytesCountZero", "0D 01 00 00 00 00 00", "Invalid data length for MDT_BYTES"),
        decodeMessage<ArgumentError>("MissingString", "03", "Invalid data length for MDT_STRING"),
        decodeMessage<ArgumentError>("SecondStringUnterminated", "07 41 00 42", "Invalid data length for MDT_STRING")),
    testing_support::caseName);

// Every listed type rejects zero bytes with its own name in the message; uint16 and uint32 share
// the text MDT_UINT[16|32].
TEST(MdtHostileInputTest, EmptyCutFailsForEveryType) {
    const std::vector<std::pair<MDT, const char *>> cases{
        {MDT::bool_, "MDT_BOOL"},         {MDT::byte, "MDT_BYTE"},          {MDT::bytes, "MDT_BYTES"},
        {MDT::string, "MDT_STRING"},      {MDT::uint16, "MDT_UINT[16|32]"}, {MDT::int32, "MDT_INT32"},
        {MDT::uint32, "MDT_UINT[16|32]"},
    };
    for (const auto &[type, wireName] : cases) {
        EXPECT_TRUE(throwsWith<ArgumentError>([&] { MDTExtension::fromBytes(type, QByteArray()); },
                                              QStringLiteral("Invalid data length for ") + wireName))
            << wireName;
    }
}

// Fixed-width types must reject a cut longer than their width; bytes and string are left out
// because their length is not fixed.
TEST(MdtHostileInputTest, OversizedCutFailsForFixedTypes) {
    const QByteArray big(1024, '\xFF');
    for (const MDT type : {MDT::bool_, MDT::byte, MDT::uint16, MDT::int32, MDT::uint32}) {
        EXPECT_TRUE(throwsWith<ArgumentError>([&] { MDTExtension::fromBytes(type, big); }))
            << toString(type).toStdString();
    }
}

// Any byte string, biased towards the link bytes, must decode or fail with one of the library's
// kinds; the sanitizers catch any read outside the input.
TEST(HostileInputFuzzTest, RandomBytesNeverEscapeTheErrorKinds) {
    // A fixed seed feeds the same 5000 inputs on every run, so a failure repeats, and the trace
    // below prints the offending bytes.
    std::mt19937 rng(20240611);
    // Half of the bytes come from this set. It holds the DataPacker bytes 01, 04 and 10, the LEDC
    // bytes 7D, 7E and 7F, 00 and FF, and 0D and 16, the codes that the frame tests decode with a
    // counted bytes field. This lets random input reach deeper decoder states than uniform noise
    // would.
    const std::array<quint8, 10> special{0x00, 0x01, 0x04, 0x10, 0x7D, 0x7E, 0x7F, 0xFF, 0x0D, 0x16};
    const auto randomBytes = [&] {
        QByteArray bytes;
        // Lengths run from 0 to 40 inclusive, so the empty input is covered too.
        const int length = std::uniform_int_distribution<int>(0, 40)(rng);
        for (int i = 0; i < length; ++i) {
            const bool pickSpecial = std::bernoulli_distribution(0.5)(rng);
            // rng() & 0xFF keeps the low eight bits of the 32-bit draw.
            bytes.append(static_cast<char>(pickSpecial ? special[rng() % special.size()] : rng() & 0xFF));
        }
        return bytes;
    };
    // Swallows the two accepted base kinds; any other exception leaves this lambda and makes
    // EXPECT_NO_THROW fail.
    const auto survives = [](const std::function<void()> &fn) {
        try {
            fn();
        } catch (const Exception &) {
        } catch (const ProgrammingError &) {
        }
    };
    for (int i = 0; i < 5000; ++i) {
        const QByteArray bytes = randomBytes();
        SCOPED_TRACE(bytes.toHex(' ').toStdString());
        EXPECT_NO_THROW(survives([&] { DataPacker().unpack(bytes); }));
        EXPECT_NO_THROW(survives([&] { DataFrame::fromByteList(bytes); }));
        EXPECT_NO_THROW(survives([&] { LEDC::unpack(bytes); }));
        // A frame that decodes must re-encode to bytes that decode to an equal frame. Frames are
        // compared rather than bytes because decoding ignores trailing input. A throw from toBytes
        // is swallowed like a decode error.
        EXPECT_NO_THROW(survives([&] {
            const MicDataFrame frame = MicDataFrame::fromBytes(bytes);
            EXPECT_EQ(MicDataFrame::fromBytes(frame.toBytes()), frame);
        }));
        // The string decoder gets the whole input as one cut, which exercises its terminator
        // checks on arbitrary bytes.
        EXPECT_NO_THROW(survives([&] { MDTExtension::fromBytes(MDT::string, bytes); }));
    }
}

} // namespace
} // namespace ks
