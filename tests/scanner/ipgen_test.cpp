/*
 * Checks ks::IPGenerator, which turns a start and an end address text into a list of host
 * addresses, and the ArgumentError it throws for reversed ranges and malformed texts. The expected
 * lists show that addresses ending in .0 or .255 are dropped, that the sweep carries from one
 * octet into the next, and that a list stops at 5000 entries.
 */
#include "ks_firmware_loader/src/async/exceptions.h"
#include "ks_firmware_loader/src/scanner/ipgen.h"

#include <gtest/gtest.h>

namespace {

// Renders each address with QHostAddress::toString, so whole lists compare as strings.
QStringList texts(const QList<QHostAddress> &addresses) {
    QStringList result;
    for (const auto &address : addresses) {
        result.append(address.toString());
    }
    return result;
}

struct RangeCase {
    const char *start;
    const char *end;
    qsizetype count;
    const char *first;
    const char *last;
};

TEST(IpGenerator, SweepsTheRangeWithoutNetworkAndBroadcastAddresses) {
    const RangeCase cases[] = {
        {"10.0.0.0", "10.0.1.255", 508, "10.0.0.1", "10.0.1.254"},
        {"10.0.0.5", "10.0.0.5", 1, "10.0.0.5", "10.0.0.5"},
        {"10.0.0.255", "10.0.0.255", 0, nullptr, nullptr},
        {"10.0.0.1", "10.0.255.254", 5000, "10.0.0.1", "10.0.19.174"},
        {"192.168.1.1", "192.168.1.254", 254, "192.168.1.1", "192.168.1.254"},
        {"255.255.255.250", "255.255.255.255", 5, "255.255.255.250", "255.255.255.254"},
        {"0.0.0.0", "255.255.255.255", 5000, "0.0.0.1", nullptr},
    };
    for (const auto &c : cases) {
        const QStringList list =
            texts(ks::IPGenerator(QString::fromLatin1(c.start), QString::fromLatin1(c.end)).ipList());
        // ASSERT rather than EXPECT ends the test on a wrong size, so first() and last() are never
        // called on an empty list.
        ASSERT_EQ(list.size(), c.count) << c.start << " - " << c.end;
        if (c.first) {
            EXPECT_EQ(list.first(), QString::fromLatin1(c.first));
        }
        if (c.last) {
            EXPECT_EQ(list.last(), QString::fromLatin1(c.last));
        }
    }
}

TEST(IpGenerator, CarriesIntoTheNextOctet) {
    EXPECT_EQ(texts(ks::IPGenerator(QStringLiteral("10.0.0.250"), QStringLiteral("10.0.1.3")).ipList()),
              (QStringList{"10.0.0.250", "10.0.0.251", "10.0.0.252", "10.0.0.253", "10.0.0.254", "10.0.1.1", "10.0.1.2",
                           "10.0.1.3"}));
}

TEST(IpGenerator, RefusesAnEndBelowTheStartAndTextsThatAreNoIpv4Address) {
    try {
        ks::IPGenerator(QStringLiteral("10.0.1.0"), QStringLiteral("10.0.0.255"));
        FAIL() << "range accepted";
    } catch (const ks::ArgumentError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Invalid ip range! 10.0.1.0 (IPv4) > 10.0.0.255 (IPv4)"));
    }
    EXPECT_NO_THROW(ks::IPGenerator(QStringLiteral("10.0.0.9"), QStringLiteral("10.0.1.1")));
    for (const char *bad : {"", "10.0.0", "10.0.0.256", "10.0.0.1.2", "0x0A.0.0.1", "fe80::1", "school"}) {
        EXPECT_THROW(ks::IPGenerator(QString::fromLatin1(bad), QStringLiteral("10.0.0.1")), ks::ArgumentError) << bad;
    }
}

TEST(IpGenerator, OctetsAreDecimalSoALeadingZeroIsRefusedNeverReadAsOctal) {
    try {
        ks::IPGenerator(QStringLiteral("010.0.0.1"), QStringLiteral("010.0.0.9"));
        FAIL() << "a range from 8.0.0.1 was accepted";
    } catch (const ks::ArgumentError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Invalid internet address 010.0.0.1"));
    }
    EXPECT_THROW(ks::IPGenerator(QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.09")), ks::ArgumentError);
    EXPECT_EQ(ks::IPGenerator(QStringLiteral("10.0.0.0"), QStringLiteral("10.0.0.2")).ipList().last(),
              QHostAddress(QStringLiteral("10.0.0.2")));
}

} // namespace
