/*
 * Checks that ks::parseIPv4 accepts exactly four dotted decimal octets, each 0 to 255, with no
 * leading zeros, signs, spaces or non-ASCII digits. Every refusal throws ArgumentError, and its
 * message names the whole input text.
 */
#include "ks_firmware_loader/src/async/exceptions.h"
#include "ks_firmware_loader/src/text/ipv4_text.h"

#include <gtest/gtest.h>

namespace {

TEST(Ipv4Text, FourDecimalOctetsAndNothingElse) {
    const std::pair<const char *, quint32> good[] = {
        {"0.0.0.0", 0},           {"10.0.0.1", 0x0A000001},        {"192.168.1.20", 0xC0A80114},
        {"255.255.255.255", ~0u}, {"100.199.249.250", 0x64C7F9FA},
    };
    for (const auto &[text, value] : good) {
        EXPECT_EQ(ks::parseIPv4(QString::fromLatin1(text)).toIPv4Address(), value) << text;
    }
    for (const char *bad :
         {"010.0.0.1", "10.0.0.01", "00.0.0.0", "10.0.0.256", "10.0.0.1 ", " 10.0.0.1", "10.0.0.1\n", "10.0.0",
          "10.0.0.1.2", "0x0A.0.0.1", "10.0.0.+1", "167772161", "10..0.1", "fe80::1", "\u0661.0.0.1"}) {
        try {
            ks::parseIPv4(QString::fromUtf8(bad));
            ADD_FAILURE() << "accepted " << bad;
        } catch (const ks::ArgumentError &error) {
            EXPECT_EQ(error.message(), QStringLiteral("Invalid internet address ") + QString::fromUtf8(bad));
        }
    }
}

} // namespace
