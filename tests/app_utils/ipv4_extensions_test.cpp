#include "ks_tidewell_app/src/utils/ipv4_extensions.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include <gtest/gtest.h>

namespace {

using tidewell::InternetAddressExtension::toInt;
using tidewell::IntExtension::toIPv4;
using tidewell::StringExtension::tryToIPv4;

TEST(Ipv4Conversions, IntegerToAddress) {
    // Values above 32 bits keep only their low 32 bits, so 4294967296 + 5 gives 0.0.0.5.
    const std::pair<qint64, const char *> cases[] = {
        {3232235796, "192.168.1.20"},    {0, "0.0.0.0"},          {4294967296 + 5, "0.0.0.5"},
        {4294967295, "255.255.255.255"}, {167772161, "10.0.0.1"},
    };
    for (const auto &[value, address] : cases) {
        EXPECT_EQ(toIPv4(value), QHostAddress(QString::fromLatin1(address))) << value;
    }
}

TEST(Ipv4Conversions, AddressToIntegerAndBack) {
    EXPECT_EQ(toInt(QHostAddress(QStringLiteral("255.255.255.255"))), 4294967295u);
    EXPECT_EQ(toInt(QHostAddress(QStringLiteral("10.0.0.1"))), 167772161u);
    for (const quint32 value : {0u, 1u, 255u, 256u, 0x7F000101u, 0xC0A80114u, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
        EXPECT_EQ(toInt(toIPv4(value)), value);
    }
}

TEST(Ipv4Conversions, RefusesAddressesThatAreNotIpv4) {
    EXPECT_THROW(toInt(QHostAddress(QStringLiteral("fe80::1"))), ks::ArgumentError);
    // A default QHostAddress is null rather than IPv4, and it is refused just like an IPv6
    // address.
    EXPECT_THROW(toInt(QHostAddress()), ks::ArgumentError);
}

TEST(Ipv4Conversions, TypedTextIsDecimalOnly) {
    EXPECT_EQ(tryToIPv4(QStringLiteral("10.0.0.1")), QHostAddress(QStringLiteral("10.0.0.1")));
    EXPECT_EQ(toInt(*tryToIPv4(QStringLiteral("192.168.1.20"))), 3232235796u);
    // Leading zeros, hex, three parts, a part over 255, empty text and non-numeric text all give
    // no address.
    for (const char *text : {"010.0.0.1", "10.0.0.010", "10.0.0", "10.0.0.256", "0x0a.0.0.1", "", "school"}) {
        EXPECT_EQ(tryToIPv4(QString::fromLatin1(text)), std::nullopt) << text;
    }
}

} // namespace
