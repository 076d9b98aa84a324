/*
 * Tests of the configuration header. ConfigFile and ConfigInfo read a hardware ID and a revision
 * from bytes 8 to 11 of a file built by fileWithHeader, and ConfigRevision renders the revision as
 * four hex digits. The top bit of byte 9 marks a development revision. In these cases only that
 * bit of byte 9 affects equality and hashing, so files that differ in byte 9's other bits or in
 * their body act as the same key in QHash and std::unordered_set.
 */
#include "ks_firmware_loader/src/async/exceptions.h"
#include "ks_firmware_loader/src/models/config_file.h"

#include <QHash>

#include <gtest/gtest.h>

#include <unordered_set>

namespace {

// A file whose header carries these four bytes at 8 to 11, followed by some data.
QByteArray fileWithHeader(quint8 revision, quint8 flags, quint8 idLow, quint8 idHigh, const QByteArray &data = "data") {
    // The explicit length keeps the three zero bytes, which would otherwise end the string.
    QByteArray bytes("KSCFG\0\0\0", 8);
    for (const quint8 byte : {revision, flags, idLow, idHigh}) {
        bytes.append(static_cast<char>(byte));
    }
    // The header is exactly 12 bytes; data starts at offset 12.
    return bytes + data;
}

TEST(ConfigHeader, ReadsHardwareIdAndRevisionFromBytesEightToEleven) {
    struct Case {
        quint8 revision, flags, idLow, idHigh;
        QString devTypeId;
        int value;
        bool isDev;
        QString text;
    };
    // The ID is stored low byte first, so 0x1b then 0x02 reads "021b". A set top bit in the flags
    // gives "8012" for revision 0x12, while 0x7f leaves it at "0012".
    const Case cases[] = {
        {0x12, 0x80, 0x1b, 0x02, "021b", 0x12, true, "dev: 021b, rev: 8012"},
        {0x12, 0x7f, 0x1b, 0x02, "021b", 0x12, false, "dev: 021b, rev: 0012"},
        {0xff, 0xff, 0x00, 0x00, "0000", 0xff, true, "dev: 0000, rev: 80ff"},
        {0x00, 0x00, 0xcd, 0xab, "abcd", 0x00, false, "dev: abcd, rev: 0000"},
    };
    for (const Case &c : cases) {
        const ks::ConfigFile file(fileWithHeader(c.revision, c.flags, c.idLow, c.idHigh));
        EXPECT_EQ(file.info().devTypeId(), c.devTypeId) << c.text.toStdString();
        EXPECT_EQ(file.info().revision().value, c.value) << c.text.toStdString();
        EXPECT_EQ(file.info().revision().isDev, c.isDev) << c.text.toStdString();
        EXPECT_EQ(file.info().toString(), c.text);
    }
}

TEST(ConfigHeader, RevisionTextFillsToFourDigitsWithTheFlag) {
    // Up to three hex digits, the lead digit is 8 for development and 0 for release, so 0x1ab
    // gives 81ab or 01ab. A four-digit value such as 0x1234 shows as it is, whatever the flag.
    const std::tuple<int, bool, QString> cases[] = {
        {0x12, true, "8012"},   {0x12, false, "0012"},  {0x1ab, true, "81ab"},
        {0x1ab, false, "01ab"}, {0x1234, true, "1234"}, {0x7fff, false, "7fff"},
    };
    for (const auto &[value, isDev, text] : cases) {
        EXPECT_EQ((ks::ConfigRevision{isDev, value}.toString()), text);
    }
}

TEST(ConfigHeader, FileKeepsItsBytesAndFailsBelowTwelve) {
    const QByteArray bytes = fileWithHeader(1, 0, 2, 3);
    // isSharedWith shows that the file holds the caller's buffer, not a copy.
    EXPECT_TRUE(ks::ConfigFile(bytes).bytes().isSharedWith(bytes));
    // Eleven bytes cut into the header and throw; twelve bytes, with an empty body, are accepted.
    EXPECT_THROW(ks::ConfigFile(bytes.left(11)), ks::RangeError);
    EXPECT_NO_THROW(ks::ConfigFile(bytes.left(12)));
}

TEST(ConfigInfoIdentity, EqualHeadersAreEqualAndHashAlike) {
    const ks::ConfigInfo info(fileWithHeader(0x12, 0x80, 0x1b, 0x02, "one"));
    // Differs in its body and in the low seven bits of byte 9 only.
    const ks::ConfigInfo sameHeader(fileWithHeader(0x12, 0xff, 0x1b, 0x02, "another body"));
    EXPECT_EQ(info, sameHeader);
    EXPECT_EQ(qHash(info), qHash(sameHeader));
    EXPECT_EQ(std::hash<ks::ConfigInfo>()(info), std::hash<ks::ConfigInfo>()(sameHeader));

    // Each differs in one respect: the development bit cleared, the revision, or the ID's low
    // byte.
    const ks::ConfigInfo others[] = {
        ks::ConfigInfo(fileWithHeader(0x12, 0x00, 0x1b, 0x02)),
        ks::ConfigInfo(fileWithHeader(0x13, 0x80, 0x1b, 0x02)),
        ks::ConfigInfo(fileWithHeader(0x12, 0x80, 0x1c, 0x02)),
    };
    for (const ks::ConfigInfo &other : others) {
        EXPECT_NE(info, other) << other.toString().toStdString();
    }
}

TEST(ConfigInfoIdentity, ServesAsKeyOfQtAndStandardContainers) {
    const ks::ConfigInfo info(fileWithHeader(0x12, 0x80, 0x1b, 0x02, "one"));
    const ks::ConfigInfo sameHeader(fileWithHeader(0x12, 0x80, 0x1b, 0x02, "two"));
    const ks::ConfigInfo release(fileWithHeader(0x12, 0x00, 0x1b, 0x02));

    QHash<ks::ConfigInfo, int> qtMap{{info, 1}, {release, 2}};
    // The lookup uses a different object with an equal header and still finds info's entry.
    EXPECT_EQ(qtMap.value(sameHeader), 1);
    std::unordered_set<ks::ConfigInfo> standardSet{info, sameHeader, release};
    // info and sameHeader collapse into one element and release stays separate, so the size is 2.
    EXPECT_EQ(standardSet.size(), 2u);
}

} // namespace
