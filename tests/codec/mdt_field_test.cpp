/*
 * Checks MDTExtension, which converts a single field value of a given MDT type to bytes and back.
 * Each FieldCase runs in both directions, so every listed encoding is also a decoding. Integers
 * are little-endian, strings are Latin-1 with one trailing zero, and bytes are copied as they are.
 * Separate tables pin the ArgumentError message for each value that cannot be encoded and each cut
 * that cannot be decoded.
 */
#include "codec_test_support.h"

#include "ks_firmware_loader/src/async/exceptions.h"
#include "ks_firmware_loader/src/mic/mdt.h"

#include <gtest/gtest.h>

#include <vector>

namespace ks {
namespace {

using testing_support::hex;
using testing_support::throwsWith;

// One value with its type and its exact bytes; the cases use the MdtValue alternatives bool,
// qint64, QByteArray and QString.
struct FieldCase {
    const char *name;
    MDT type;
    MdtValue value;
    QByteArray bytes;
};

void PrintTo(const FieldCase &c, std::ostream *os) { *os << c.name; }

class MdtFieldTest : public ::testing::TestWithParam<FieldCase> {};

// Encoding must produce exactly these bytes, including the trailing zero for strings.
TEST_P(MdtFieldTest, EncodesLittleEndian) {
    EXPECT_EQ(MDTExtension::toBytes(GetParam().type, GetParam().value), GetParam().bytes);
}

TEST_P(MdtFieldTest, DecodesBack) {
    EXPECT_EQ(MDTExtension::fromBytes(GetParam().type, GetParam().bytes), GetParam().value);
}

// QByteArray("/xfer.dat", 10) takes the nine characters plus the literal's own zero, which is the
// expected terminator. Negative int32 values are two's complement: -256 is FFFFFF00, written low
// byte first as 00 FF FF FF.
INSTANTIATE_TEST_SUITE_P(
    Fields, MdtFieldTest,
    ::testing::Values(FieldCase{"BoolTrue", MDT::bool_, true, hex("01")},
                      FieldCase{"BoolFalse", MDT::bool_, false, hex("00")},
                      FieldCase{"ByteZero", MDT::byte, qint64(0), hex("00")},
                      FieldCase{"ByteMax", MDT::byte, qint64(255), hex("FF")},
                      FieldCase{"Bytes", MDT::bytes, hex("7E 01 02"), hex("7E 01 02")},
                      FieldCase{"String", MDT::string, QStringLiteral("/xfer.dat"), QByteArray("/xfer.dat", 10)},
                      FieldCase{"StringLatin1", MDT::string, QStringLiteral("\u00E9\u00FF"), hex("E9 FF 00")},
                      FieldCase{"StringEmpty", MDT::string, QString(), hex("00")},
                      FieldCase{"Uint16", MDT::uint16, qint64(0x1234), hex("34 12")},
                      FieldCase{"Uint16Max", MDT::uint16, qint64(0xFFFF), hex("FF FF")},
                      FieldCase{"Int32Status", MDT::int32, qint64(-256), hex("00 FF FF FF")},
                      FieldCase{"Int32MinusOne", MDT::int32, qint64(-1), hex("FF FF FF FF")},
                      FieldCase{"Int32Min", MDT::int32, qint64(-2147483648LL), hex("00 00 00 80")},
                      FieldCase{"Int32Max", MDT::int32, qint64(2147483647), hex("FF FF FF 7F")},
                      FieldCase{"Uint32", MDT::uint32, qint64(0x12345678), hex("78 56 34 12")},
                      FieldCase{"Uint32Max", MDT::uint32, qint64(0xFFFFFFFFLL), hex("FF FF FF FF")}),
    testing_support::caseName);

// An empty bytes value encodes to nothing, although decoding an empty cut for MDT_BYTES fails in
// the table below.
TEST(MdtFieldTest, EmptyBytesEncodeToNothing) {
    EXPECT_TRUE(MDTExtension::toBytes(MDT::bytes, QByteArray()).isEmpty());
}

// Decoding a bool compares against 01 alone, so 02, 80 and FF read as false rather than failing.
TEST(MdtFieldTest, BoolReadsOnlyOneAsTrue) {
    EXPECT_EQ(MDTExtension::fromBytes(MDT::bool_, hex("01")), MdtValue(true));
    for (const char *other : {"00", "02", "FF", "80"}) {
        EXPECT_EQ(MDTExtension::fromBytes(MDT::bool_, hex(other)), MdtValue(false)) << other;
    }
}

// The single zero at the end is dropped from the decoded text.
TEST(MdtFieldTest, StringValueStopsBeforeTheFinalTerminator) {
    EXPECT_EQ(MDTExtension::fromBytes(MDT::string, hex("41 00")), MdtValue(QStringLiteral("A")));
}

struct EncodeErrorCase {
    const char *name;
    MDT type;
    MdtValue value;
    const char *message;
};

void PrintTo(const EncodeErrorCase &c, std::ostream *os) { *os << c.name; }

class MdtEncodeErrorTest : public ::testing::TestWithParam<EncodeErrorCase> {};

TEST_P(MdtEncodeErrorTest, ThrowsArgumentError) {
    EXPECT_TRUE(throwsWith<ArgumentError>([] { MDTExtension::toBytes(GetParam().type, GetParam().value); },
                                          QString::fromLatin1(GetParam().message)));
}

// A type error comes when the variant holds the wrong alternative, so a bool is not taken as an
// integer and an integer is not taken as a bool. Range errors cover values outside the width: 256
// for a byte, 0x10000 for uint16, 0x100000000 for uint32, and one past each end of int32. Strings
// must stay within Latin-1 and hold no zero.
INSTANTIATE_TEST_SUITE_P(
    Errors, MdtEncodeErrorTest,
    ::testing::Values(
        EncodeErrorCase{"BoolFromInteger", MDT::bool_, qint64(1), "Invalid data type for MDT_BOOL"},
        EncodeErrorCase{"ByteFromBool", MDT::byte, true, "Invalid data type for MDT_BYTE"},
        EncodeErrorCase{"ByteNegative", MDT::byte, qint64(-1), "Invalid value range for MDT_BYTE"},
        EncodeErrorCase{"ByteTooBig", MDT::byte, qint64(256), "Invalid value range for MDT_BYTE"},
        EncodeErrorCase{"BytesFromText", MDT::bytes, QStringLiteral("ab"), "Invalid data type for MDT_BYTES"},
        EncodeErrorCase{"StringFromBytes", MDT::string, hex("41"), "Invalid data type for MDT_STRING"},
        EncodeErrorCase{"StringBeyondLatin1", MDT::string, QStringLiteral("a\u20ACb"),
                        "Invalid value range for MDT_STRING"},
        // A NUL inside would split the field on the other side.
        EncodeErrorCase{"StringWithNul", MDT::string, QString::fromLatin1("/a\0b", 4),
                        "Invalid value range for MDT_STRING"},
        EncodeErrorCase{"Uint16FromText", MDT::uint16, QStringLiteral("1"), "Invalid data type for MDT_UINT[16|32]"},
        EncodeErrorCase{"Uint16Negative", MDT::uint16, qint64(-1), "Invalid value range for MDT_UINT[16|32]"},
        EncodeErrorCase{"Uint16TooBig", MDT::uint16, qint64(0x10000), "Invalid value range for MDT_UINT[16|32]"},
        EncodeErrorCase{"Uint32FromBool", MDT::uint32, false, "Invalid data type for MDT_UINT[16|32]"},
        EncodeErrorCase{"Uint32Negative", MDT::uint32, qint64(-1), "Invalid value range for MDT_UINT[16|32]"},
        EncodeErrorCase{"Uint32TooBig", MDT::uint32, qint64(0x100000000LL), "Invalid value range for MDT_UINT[16|32]"},
        EncodeErrorCase{"Int32FromBytes", MDT::int32, hex("00"), "Invalid data type for MDT_INT32"},
        EncodeErrorCase{"Int32TooSmall", MDT::int32, qint64(-2147483649LL), "Invalid value range for MDT_INT32"},
        EncodeErrorCase{"Int32TooBig", MDT::int32, qint64(2147483648LL), "Invalid value range for MDT_INT32"}),
    testing_support::caseName);

struct DecodeErrorCase {
    const char *name;
    MDT type;
    QByteArray bytes;
    const char *message;
};

void PrintTo(const DecodeErrorCase &c, std::ostream *os) { *os << c.name; }

class MdtDecodeErrorTest : public ::testing::TestWithParam<DecodeErrorCase> {};

TEST_P(MdtDecodeErrorTest, ThrowsArgumentError) {
    EXPECT_TRUE(throwsWith<ArgumentError>([] { MDTExtension::fromBytes(GetParam().type, GetParam().bytes); },
                                          QString::fromLatin1(GetParam().message)));
}

// Fixed types require exactly their width, so one byte short and one byte long both fail. A string
// must end with a zero and have it only there. 41 00 42 fails because its zero is not last,
// whereas MicDataFrame decoding ends text at the first zero.
INSTANTIATE_TEST_SUITE_P(
    Errors, MdtDecodeErrorTest,
    ::testing::Values(
        DecodeErrorCase{"BoolEmpty", MDT::bool_, QByteArray(), "Invalid data length for MDT_BOOL"},
        DecodeErrorCase{"BoolTwoBytes", MDT::bool_, hex("01 00"), "Invalid data length for MDT_BOOL"},
        DecodeErrorCase{"ByteEmpty", MDT::byte, QByteArray(), "Invalid data length for MDT_BYTE"},
        DecodeErrorCase{"ByteTwoBytes", MDT::byte, hex("01 02"), "Invalid data length for MDT_BYTE"},
        DecodeErrorCase{"BytesEmpty", MDT::bytes, QByteArray(), "Invalid data length for MDT_BYTES"},
        DecodeErrorCase{"StringEmpty", MDT::string, QByteArray(), "Invalid data length for MDT_STRING"},
        DecodeErrorCase{"StringUnterminated", MDT::string, hex("41 42"), "Missing null terminator for MDT_STRING"},
        DecodeErrorCase{"StringZeroNotLast", MDT::string, hex("41 00 42"), "Missing null terminator for MDT_STRING"},
        DecodeErrorCase{"Uint16Short", MDT::uint16, hex("01"), "Invalid data length for MDT_UINT[16|32]"},
        DecodeErrorCase{"Uint16Long", MDT::uint16, hex("01 02 03"), "Invalid data length for MDT_UINT[16|32]"},
        DecodeErrorCase{"Uint32Short", MDT::uint32, hex("01 02 03"), "Invalid data length for MDT_UINT[16|32]"},
        DecodeErrorCase{"Uint32Long", MDT::uint32, hex("01 02 03 04 05"), "Invalid data length for MDT_UINT[16|32]"},
        DecodeErrorCase{"Int32Empty", MDT::int32, QByteArray(), "Invalid data length for MDT_INT32"},
        DecodeErrorCase{"Int32Short", MDT::int32, hex("00 FF FF"), "Invalid data length for MDT_INT32"}),
    testing_support::caseName);

} // namespace
} // namespace ks
