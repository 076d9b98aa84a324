/*
 * Checks how device replies are parsed, with no network involved. Who-replies split on tabs into
 * seven pieces, and cfg-replies split on blanks into two. An empty datagram is rejected by both as
 * an empty socket. The file also covers the cfg version built from a number on the web page, the
 * text forms of the two device kinds, and the integer parser for decimal or hex text. Each reply
 * is wrapped in a datagram from one fixed sender, so the parsed address can be compared as well.
 */
#include "ks_firmware_loader/src/async/exceptions.h"
#include "ks_firmware_loader/src/models/cnap_cfg.h"
#include "ks_firmware_loader/src/models/cnap_who.h"
#include "ks_firmware_loader/src/models/ks_device.h"
#include "ks_firmware_loader/src/text/parse_integer.h"

#include <gtest/gtest.h>

namespace {

const QHostAddress device(QStringLiteral("10.0.0.7"));

// Wraps a payload as if it came from the fixed device on port 7262.
ks::Datagram datagram(const QByteArray &payload) { return ks::Datagram{payload, device, 7262}; }

struct WhoCase {
    const char *name;
    QByteArray payload;
    bool parses;
};

// The "empty piece between tabs" payload has nine tab-separated fields, two of them empty, yet
// parses, so empty pieces are dropped before the count of seven is checked. Blanks do not split,
// so the blank-separated payload is one piece.
TEST(CnapWho, NeedsExactlySevenNonEmptyPieces) {
    const WhoCase cases[] = {
        {"seven", "p1\tp2\t00:1A:2B:0C:00:01\tAmp\t1.2.3\t4\tHall", true},
        {"empty piece between tabs", "p1\tp2\t\t00:1A:2B:0C:00:01\tAmp\t1.2.3\t4\tHall\t", true},
        {"six", "p1\tp2\t00:1A:2B:0C:00:01\tAmp\t1.2.3\t4", false},
        {"eight", "p1\tp2\t00:1A:2B:0C:00:01\tAmp\t1.2.3\t4\tHall\textra", false},
        {"blanks are not separators", "p1 p2 00:1A:2B:0C:00:01 Amp 1.2.3 4 Hall", false},
    };
    for (const auto &c : cases) {
        if (c.parses) {
            EXPECT_NO_THROW(ks::CNAPWho::fromDatagram(datagram(c.payload))) << c.name;
            continue;
        }
        // A rejected payload must throw the device exception whose message is the fixed prefix
        // followed by the whole payload read as Latin-1; returning normally fails the case.
        try {
            ks::CNAPWho::fromDatagram(datagram(c.payload));
            ADD_FAILURE() << c.name << " parsed";
        } catch (const ks::KSDeviceException &malformed) {
            EXPECT_EQ(malformed.message(), QStringLiteral("Received data malformed: ") + QString::fromLatin1(c.payload))
                << c.name;
        }
    }
}

// Only the MAC changes case (1A becomes 1a, FF becomes ff); the type keeps its upper case, and the
// byte 0xE4 in the name is read as Latin-1, giving ä.
TEST(CnapWho, LowerCasesTheMacOnlyAndReadsLatin1) {
    const auto who = ks::CNAPWho::fromDatagram(datagram("p1\tp2\t00:1A:2B:0C:00:FF\tAMP-4\t1.2.3\tC4\tH\xe4lle"));
    EXPECT_EQ(who.ip, device);
    EXPECT_EQ(who.mac, QStringLiteral("00:1a:2b:0c:00:ff"));
    EXPECT_EQ(who.type, QStringLiteral("AMP-4"));
    EXPECT_EQ(who.fwVer, QStringLiteral("1.2.3"));
    EXPECT_EQ(who.caclVer, QStringLiteral("C4"));
    EXPECT_EQ(who.name, QStringLiteral("H\u00e4lle"));
}

// An empty payload is its own failure, the empty-socket exception, for both reply kinds, not the
// malformed-data message.
TEST(CnapReplies, EmptyDatagramIsEmptySocket) {
    EXPECT_THROW(ks::CNAPWho::fromDatagram(datagram({})), ks::EmptySocketException);
    EXPECT_THROW(ks::CNAPCfg::fromDatagram(datagram({})), ks::EmptySocketException);
}

// MISPARSE anywhere in the payload, even inside other text, means the device did not understand
// the query, and that check comes before the piece count (see the three-piece case). Otherwise the
// payload must split on blanks into exactly two pieces; a tab is no separator, so "1234\t0a1b" is
// one piece.
TEST(CnapCfg, TwoBlankSeparatedPiecesOrAFailure) {
    const std::pair<QByteArray, QString> failures[] = {
        {"MISPARSE", QStringLiteral("Query not understood by device")},
        {"1234 0a1b MISPARSE", QStringLiteral("Query not understood by device")},
        {"xxMISPARSExx", QStringLiteral("Query not understood by device")},
        {"1234", QStringLiteral("Received data malformed: 1234")},
        {"1234 0a1b 77", QStringLiteral("Received data malformed: 1234 0a1b 77")},
        {"1234\t0a1b", QStringLiteral("Received data malformed: 1234\t0a1b")},
    };
    for (const auto &[payload, message] : failures) {
        try {
            ks::CNAPCfg::fromDatagram(datagram(payload));
            ADD_FAILURE() << payload.toStdString() << " parsed";
        } catch (const ks::KSDeviceException &failure) {
            EXPECT_EQ(failure.message(), message);
        }
    }
    // Leading, trailing and repeated blanks are skipped: both payloads give cfgVer 1234 from the
    // first piece and hwdevtype 0a1b from the second.
    for (const QByteArray &payload : {QByteArray("1234 0a1b"), QByteArray("  1234    0a1b ")}) {
        const auto cfg = ks::CNAPCfg::fromDatagram(datagram(payload));
        EXPECT_EQ(cfg.cfgVer, QStringLiteral("1234"));
        EXPECT_EQ(cfg.hwdevtype, QStringLiteral("0a1b"));
    }
}

// A number from the web page becomes lower-case hex padded to at least four digits: 12 gives 000c,
// 32775 gives 8007, and 0x12345 keeps all five digits. No hardware type comes with it, and no
// number gives no version.
TEST(CnapCfg, VersionFromTheWebPageAsFourHexDigits) {
    EXPECT_EQ(ks::CNAPCfg::fromWebScrub(12).cfgVer, QStringLiteral("000c"));
    EXPECT_EQ(ks::CNAPCfg::fromWebScrub(32775).cfgVer, QStringLiteral("8007"));
    EXPECT_EQ(ks::CNAPCfg::fromWebScrub(0x12345).cfgVer, QStringLiteral("12345"));
    EXPECT_EQ(ks::CNAPCfg::fromWebScrub(12).hwdevtype, std::nullopt);
    EXPECT_EQ(ks::CNAPCfg::fromWebScrub(std::nullopt).cfgVer, std::nullopt);
}

// A device built from a who-reply and a cfg prints address, MAC, cfgVer, hwdevtype, firmware, type
// and name; a cfg from fromIp() prints both cfg fields as null. A bootloader device prints the
// address, the MAC, then its last two constructor arguments in reverse order, with an empty type
// and no cfgVer.
TEST(KsDevice, TextForms) {
    const auto who = ks::CNAPWho::fromDatagram(datagram("p1\tp2\t00:1A:2B:0C:00:01\tAmp\t1.2.3\t4\tHall"));
    EXPECT_EQ(ks::CNAPDevice::from(who, ks::CNAPCfg{QStringLiteral("0a1b"), QStringLiteral("1234")})->toString(),
              QStringLiteral("[10.0.0.7 (IPv4), 00:1a:2b:0c:00:01, 1234, 0a1b, 1.2.3, Amp, Hall]"));
    EXPECT_EQ(ks::CNAPDevice::from(who, ks::CNAPCfg::fromIp())->toString(),
              QStringLiteral("[10.0.0.7 (IPv4), 00:1a:2b:0c:00:01, null, null, 1.2.3, Amp, Hall]"));
    const ks::BLDevice inBootloader(device, QStringLiteral("00:1a:2b:0c"), QStringLiteral("000b"),
                                    QStringLiteral("2.1.0"));
    EXPECT_EQ(inBootloader.toString(), QStringLiteral("[10.0.0.7 (IPv4), 00:1a:2b:0c, 2.1.0, 000b]"));
    EXPECT_EQ(inBootloader.type, QString());
    EXPECT_EQ(inBootloader.cfgVer, std::nullopt);
}

// Surrounding blanks and one sign are allowed, and 0x after the sign selects hex, so -0x10 gives
// -16. A bare or doubled prefix, a doubled sign, inner blanks or trailing letters give no value.
// The range is qint64's: 9223372036854775807 parses, one more gives no value, and the negative
// minimum parses.
TEST(ParseInteger, DecimalOrHexWithSignAndWhiteSpace) {
    const std::pair<const char *, std::optional<qint64>> cases[] = {
        {"32775", 32775},
        {" 12 ", 12},
        {"-7", -7},
        {"+7", 7},
        {"0x1F", 31},
        {"-0x10", -16},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"0x", std::nullopt},
        {"0x0x5", std::nullopt},
        {"--5", std::nullopt},
        {"1 2", std::nullopt},
        {"9223372036854775807", 9223372036854775807LL},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
    };
    for (const auto &[text, expected] : cases) {
        EXPECT_EQ(ks::parseInteger(QString::fromLatin1(text)), expected) << '"' << text << '"';
    }
}

} // namespace
