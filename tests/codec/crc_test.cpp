/*
 * Tests for the two checksums. Crc16 is checked against fixed vectors, including 0x31C3 for
 * "123456789", the XMODEM check value. Crc8 is the two's complement of the byte sum mod 256.
 * continueOver carries a CRC-16 from one chunk to the next, and verify throws CrcException when
 * the computed value differs from the expected one.
 */
#include "codec_test_support.h"

#include "ks_firmware_loader/src/checksum/crc.h"
#include "ks_firmware_loader/src/async/exceptions.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

using testing_support::hex;
using testing_support::throwsWith;

struct CrcCase {
    const char *name;
    QByteArray bytes;
    quint16 expected;
};

void PrintTo(const CrcCase &c, std::ostream *os) { *os << c.name; }

class Crc16Test : public ::testing::TestWithParam<CrcCase> {};

TEST_P(Crc16Test, MatchesXmodem) { EXPECT_EQ(Crc16().calculate(GetParam().bytes), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Vectors, Crc16Test,
    ::testing::Values(CrcCase{"CheckValue", QByteArrayLiteral("123456789"), 0x31C3},
                      CrcCase{"Empty", QByteArray(), 0x0000}, CrcCase{"ReadBootInfoHeader", hex("FF FF 01"), 0xDCBD},
                      CrcCase{"SingleZero", hex("00"), 0x0000}, CrcCase{"HighNibblesOnly", hex("F0"), 0xEF1F},
                      CrcCase{"AllOnesByte", hex("FF"), 0x1EF0}, CrcCase{"LetterA", QByteArrayLiteral("A"), 0x58E5}),
    testing_support::caseName);

class Crc8Test : public ::testing::TestWithParam<CrcCase> {};

TEST_P(Crc8Test, IsTwosComplementOfSum) { EXPECT_EQ(Crc8().calculate(GetParam().bytes), GetParam().expected); }

// "abc": 97 + 98 + 99 = 294, and 294 mod 256 = 38, so 256 - 38 = 218 = 0xDA. FF 02 sums to 257,
// which wraps to 1 and gives 0xFF. 80 80 wraps to 0 and gives 0.
INSTANTIATE_TEST_SUITE_P(Vectors, Crc8Test,
                         ::testing::Values(CrcCase{"Abc", QByteArrayLiteral("abc"), 0xDA},
                                           CrcCase{"Empty", QByteArray(), 0x00}, CrcCase{"SingleOne", hex("01"), 0xFF},
                                           CrcCase{"SumWrapsToZero", hex("80 80"), 0x00},
                                           CrcCase{"SumWrapsPast256", hex("FF 02"), 0xFF},
                                           CrcCase{"DownloadCompleteMessage", hex("0F 00 00 00 00"), 0xF1}),
                         testing_support::caseName);

TEST(Crc8Test, MessagePlusChecksumSumsToZero) {
    const QByteArray message = hex("0D 01 00 00 00 03 00 7E 01 02");
    // Adding the checksum to the byte sum must give a multiple of 256, which is the check a
    // receiver can make.
    int sum = Crc8().calculate(message);
    for (const char ch : message) {
        sum += static_cast<quint8>(ch);
    }
    EXPECT_EQ(sum % 256, 0);
}

TEST(Crc16Test, CarriedOnOverTheNextBytesItEqualsTheCrcOfTheJoinedBytes) {
    const QByteArray cases[][2] = {
        {QByteArray("1234"), QByteArray("56789")},
        {QByteArray(), QByteArray("123456789")},
        {QByteArray("123456789"), QByteArray()},
        {QByteArray::fromHex("ffff01"), QByteArray::fromHex("10100401")},
    };
    for (const auto &[first, next] : cases) {
        // continueOver starts from the CRC of first, so a CRC computed in chunks equals one
        // computed over the joined bytes, including when either part is empty.
        EXPECT_EQ(Crc16().continueOver(Crc16().calculate(first), next), Crc16().calculate(first + next))
            << first.toHex().constData() << " + " << next.toHex().constData();
    }
    EXPECT_EQ(Crc16().continueOver(Crc16().calculate("1234"), "56789"), 0x31C3);
}

TEST(CrcVerifyTest, PassesOnMatchAndThrowsCrcExceptionOnMismatch) {
    const QByteArray check = QByteArrayLiteral("123456789");
    EXPECT_NO_THROW(Crc16().verify(check, 0x31C3));
    // 0x31C4 differs from the right value by one.
    EXPECT_TRUE(throwsWith<CrcException>([&] { Crc16().verify(check, 0x31C4); }));
    EXPECT_NO_THROW(Crc8().verify(QByteArrayLiteral("abc"), 0xDA));
    EXPECT_TRUE(throwsWith<CrcException>([] { Crc8().verify(QByteArrayLiteral("abc"), 0xDB); }));
}

// Unlike the "Exception: ..." forms, toString here has no message after the class name.
TEST(CrcExceptionTest, TextFormIsTheBareClassName) { EXPECT_EQ(CrcException().toString(), "CrcException"); }

} // namespace
} // namespace ks
