/*
 * Checks how CuaArchive reads a firmware archive from bytes or from a path. It covers the device
 * type id taken from the update.info entry, the index of every entry in archive order, and the
 * firmware entries with update.info left out. It also covers the text of each failure and which
 * failures count as format errors. The size caps are tested with HostileZip archives that claim or
 * inflate to more than they hold. fromFile is checked to refuse oversized and non-regular files
 * before reading them. The failureOf and fileFailureOf helpers turn each outcome into one
 * comparable string.
 */
#include "ks_firmware_loader/src/firmware/cua_archive.h"
#include "ks_firmware_loader/src/async/exceptions.h"

#include "tools/device_sim/src/cua_builder.h"
#include "tools/device_sim/src/hostile_zip.h"

#include "fed_fifo.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Returns the text of the exception CuaArchive throws for these bytes, or an empty string when the
// archive opens, so each case compares a single string.
QString failureOf(const QByteArray &bytes) {
    try {
        ks::CuaArchive archive(bytes);
        return {};
    } catch (const ks::Exception &failure) {
        return failure.toString();
    }
}

// The same as failureOf, but through fromFile, which also checks the path itself before reading.
QString fileFailureOf(const QString &path) {
    try {
        ks::CuaArchive::fromFile(path);
        return {};
    } catch (const ks::Exception &failure) {
        return failure.toString();
    }
}

// Names of the firmware entries in the order fwFiles yields them.
QStringList fwNames(const ks::CuaArchive &archive) {
    QStringList names;
    for (const auto &file : archive.fwFiles()) {
        names.append(file.first);
    }
    return names;
}

TEST(CuaArchive, ReadsTypeIndexAndFirmwareFilesInArchiveOrder) {
    const ks::CuaArchive archive(sim::CuaBuilder()
                                     .entry(QStringLiteral("update.info"), "[x]\r\nDevTypeID=0x1A2B\r\n")
                                     .entry(QStringLiteral("a.bin"), "AAAA")
                                     .entry(QStringLiteral("b.bin"), "BB")
                                     .build());
    EXPECT_EQ(archive.info().devTypeId, 0x1A2B);
    // The index numbers every entry in archive order, update.info included, while fwFiles leaves
    // update.info out; the "3 files" in toString counts it as well.
    EXPECT_EQ(archive.info().index.value(QStringLiteral("update.info")), 0);
    EXPECT_EQ(archive.info().index.value(QStringLiteral("a.bin")), 1);
    EXPECT_EQ(archive.info().index.value(QStringLiteral("b.bin")), 2);
    EXPECT_EQ(fwNames(archive), (QStringList{"a.bin", "b.bin"}));
    EXPECT_EQ(archive.fwFiles().at(0).second, QByteArray("AAAA"));
    EXPECT_EQ(archive.info().toString(), QStringLiteral("CuaInfo: DevTypeID=1a2b, 3 files"));
}

TEST(CuaArchive, DevTypeIdLines) {
    // Upper-case 0X is accepted and the first of two DevTypeID lines wins. A value without the 0x
    // prefix, a lower-case key and a three-digit value are each read as a missing id.
    const std::pair<QByteArray, std::optional<int>> cases[] = {
        {"DevTypeID=0X00ff", 0xff},
        {"DevTypeID=0x1a2b", 0x1a2b},
        {"name=x\nDevTypeID=0x000b\nDevTypeID=0x1111", 0x000b},
        {"DevTypeID=1A2B", std::nullopt},
        {"devtypeid=0x1A2B", std::nullopt},
        {"DevTypeID=0x1A2", std::nullopt},
    };
    for (const auto &[text, expected] : cases) {
        const QByteArray zip = sim::CuaBuilder().entry(QStringLiteral("update.info"), text).build();
        if (expected) {
            EXPECT_EQ(ks::CuaArchive(zip).info().devTypeId, *expected) << text.toStdString();
        } else {
            EXPECT_EQ(failureOf(zip), QStringLiteral("Exception: Cua is missing DevTypeID")) << text.toStdString();
        }
    }
    // toString prints the id in lower-case hex without leading zeros, so 0x00ff shows as ff.
    EXPECT_EQ(ks::CuaArchive(sim::CuaBuilder().info(0x00ff).build()).info().toString(),
              QStringLiteral("CuaInfo: DevTypeID=ff, 1 files"));
}

TEST(CuaArchive, InformationEntryLastAndAloneAndDuplicateNames) {
    const ks::CuaArchive last(
        sim::CuaBuilder().entry(QStringLiteral("a.bin"), "A").entry(QStringLiteral("b.bin"), "B").info(0x1a2b).build());
    // With update.info placed last, the firmware entries keep indexes 0 and 1.
    EXPECT_EQ(last.info().index.value(QStringLiteral("a.bin")), 0);
    EXPECT_EQ(last.info().index.value(QStringLiteral("b.bin")), 1);

    const ks::CuaArchive alone(sim::CuaBuilder().info(0x1a2b).build());
    EXPECT_TRUE(alone.fwFiles().isEmpty());

    // renameEntry gives b.bin the name a.bin, so the entries are update.info 0, a.bin 1, c.bin 2
    // and a.bin 3.
    const QByteArray twice = sim::CuaBuilder::renameEntry(sim::CuaBuilder()
                                                              .info(0x1a2b)
                                                              .entry(QStringLiteral("a.bin"), "first")
                                                              .entry(QStringLiteral("c.bin"), "C")
                                                              .entry(QStringLiteral("b.bin"), "later")
                                                              .build(),
                                                          "b.bin", "a.bin");
    const ks::CuaArchive duplicate(twice);
    // The later a.bin keeps the earlier one's place in fwFiles but supplies its bytes, and the
    // index points at its position, 3.
    EXPECT_EQ(fwNames(duplicate), (QStringList{"a.bin", "c.bin"}));
    EXPECT_EQ(duplicate.fwFiles().at(0).second, QByteArray("later"));
    EXPECT_EQ(duplicate.info().index.value(QStringLiteral("a.bin")), 3);
}

TEST(CuaArchive, BadFilesFailWithClearErrors) {
    const QByteArray good = sim::CuaBuilder().info(0x1a2b).entry(QStringLiteral("a.bin"), QByteArray(500, 'x')).build();
    // A non-zip input, an empty one and an archive without update.info all report a missing
    // DevTypeID rather than a zip error.
    EXPECT_EQ(failureOf("this is not a zip file"), QStringLiteral("Exception: Cua is missing DevTypeID"));
    EXPECT_EQ(failureOf({}), QStringLiteral("Exception: Cua is missing DevTypeID"));
    EXPECT_EQ(failureOf(sim::CuaBuilder().entry(QStringLiteral("a.bin"), "A").build()),
              QStringLiteral("Exception: Cua is missing DevTypeID"));
    // Cut short: the directory at the end is gone.
    EXPECT_EQ(failureOf(good.left(good.size() / 2)), QStringLiteral("Exception: Cua is missing DevTypeID"));
    // The directory is there but points into nothing.
    QByteArray damaged = good;
    // Overwrites four bytes six from the end. The directory survives, so the failure is reported
    // as damage rather than as a missing id.
    damaged.replace(damaged.size() - 6, 4, QByteArray("\xff\xff\x00\x00", 4));
    EXPECT_TRUE(failureOf(damaged).startsWith(QStringLiteral("Exception: Cua file is damaged: ")))
        << failureOf(damaged).toStdString();
    // A comma in the value is reported as not hexadecimal rather than as missing.
    EXPECT_TRUE(failureOf(sim::CuaBuilder().entry(QStringLiteral("update.info"), "DevTypeID=0x1,2B").build())
                    .startsWith(QStringLiteral("Exception: DevTypeID is not hexadecimal")));
    // update.info must decode as UTF-8 before any line in it is read.
    EXPECT_EQ(failureOf(sim::CuaBuilder().entry(QStringLiteral("update.info"), "\xff\xfe DevTypeID=0x1234").build()),
              QStringLiteral("Exception: update.info is not UTF-8"));
}

// The kind of failure, so callers tell a format error from the others without reading texts.
QString kindOf(const QByteArray &bytes) {
    try {
        ks::CuaArchive archive(bytes);
        return QStringLiteral("opened");
    } catch (const ks::CuaFormatException &) {
        return QStringLiteral("format");
    } catch (const ks::Exception &) {
        return QStringLiteral("other");
    }
}

TEST(CuaArchive, OnlyAnUnreadableInformationEntryIsAFormatError) {
    const std::pair<QByteArray, const char *> cases[] = {
        {sim::CuaBuilder().entry(QStringLiteral("update.info"), "DevTypeID=0x1,2B").build(), "format"},
        {sim::CuaBuilder().entry(QStringLiteral("update.info"), "\xff\xfe DevTypeID=0x1234").build(), "format"},
        {sim::CuaBuilder().entry(QStringLiteral("a.bin"), "A").build(), "other"},
        {"no zip", "other"},
        {sim::HostileZip().stored(QStringLiteral("update.info"), "DevTypeID=0x1a2b", quint64(1) << 40).build(),
         "other"},
    };
    for (const auto &[bytes, kind] : cases) {
        EXPECT_EQ(kindOf(bytes), QString::fromLatin1(kind)) << bytes.left(40).toStdString();
    }
}

TEST(CuaArchive, EntriesThatClaimOrInflateBeyondTheCapsAreRefusedUnread) {
    constexpr quint64 kFourGiB = 0xFFFFFFFE;
    constexpr quint64 kTwoToTheForty = quint64(1) << 40;
    // With kMaxEntryBytes at 64 MiB this gives 65. The bomb then holds 65 MiB of zeros, and
    // bombSize is 65 × 1048576 = 68157440.
    constexpr int kPastTheEntryCap = int(ks::CuaArchive::kMaxEntryBytes / (1024 * 1024)) + 1;
    const QString entryCap = QString::number(ks::CuaArchive::kMaxEntryBytes);
    const QString bombSize = QString::number(qint64(kPastTheEntryCap) * 1024 * 1024);
    struct Case {
        const char *name;
        sim::HostileZip zip;
        QString failure;
    };
    const auto withInfo = [] { return sim::HostileZip().stored(QStringLiteral("update.info"), "DevTypeID=0x1a2b", 16); };
    // Each of the five 60 MiB entries is under the 64 MiB entry cap, but together they hold 300
    // MiB, past the 256 MiB total cap.
    sim::HostileZip fiveLargeEntries = withInfo();
    for (int i = 0; i < 5; ++i) {
        fiveLargeEntries.stored(QStringLiteral("part%1.bin").arg(i), "AAAA", quint64(60) * 1024 * 1024);
    }
    const Case cases[] = {
        {"claims 4 GiB", withInfo().stored(QStringLiteral("a.bin"), "AAAA", kFourGiB),
         "Exception: Cua file is too large: entry a.bin claims 4294967294 bytes, more than " + entryCap},
        {"ZIP64 claims 2^40", withInfo().stored(QStringLiteral("a.bin"), "AAAA", kTwoToTheForty),
         "Exception: Cua file is too large: entry a.bin claims 1099511627776 bytes, more than " + entryCap},
        {"a bomb that says what it holds",
         withInfo().zeroBomb(QStringLiteral("a.bin"), kPastTheEntryCap, quint64(kPastTheEntryCap) * 1024 * 1024),
         "Exception: Cua file is too large: entry a.bin claims " + bombSize + " bytes, more than " + entryCap},
        {"a bomb that claims 1 KiB", withInfo().zeroBomb(QStringLiteral("a.bin"), kPastTheEntryCap, 1024),
         QStringLiteral("Exception: Cua file is damaged: cannot read entry a.bin")},
        {"entries together past the total cap", fiveLargeEntries,
         "Exception: Cua file is too large: its entries hold more than " +
             QString::number(ks::CuaArchive::kMaxTotalBytes) + " bytes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray zip = c.zip.build();
        // Every archive here stays under 200 KiB, so each refusal comes from what its entries
        // claim or inflate to, not from the input size.
        EXPECT_LT(zip.size(), 200 * 1024);
        EXPECT_EQ(failureOf(zip), c.failure);
    }
}

TEST(CuaArchive, TheHostileBuilderWritesArchivesTheReaderAccepts) {
    // The same entries with honest claims open, so the refusals above come from the claims.
    const ks::CuaArchive archive(sim::HostileZip()
                                     .stored(QStringLiteral("update.info"), "DevTypeID=0x1a2b", 16)
                                     .stored(QStringLiteral("a.bin"), "AAAA", 4)
                                     .zeroBomb(QStringLiteral("b.bin"), 2, 2 * 1024 * 1024)
                                     .build());
    EXPECT_EQ(archive.info().devTypeId, 0x1a2b);
    ASSERT_EQ(archive.fwFiles().size(), 2);
    EXPECT_EQ(archive.fwFiles().at(0).second, QByteArray("AAAA"));
    EXPECT_EQ(archive.fwFiles().at(1).second, QByteArray(2 * 1024 * 1024, '\0'));
}

TEST(CuaArchive, AFileLargerThanTheTotalCapIsRefusedUnread) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("huge.cua")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Sparse: the size is there without the bytes.
    ASSERT_TRUE(file.resize(ks::CuaArchive::kMaxTotalBytes + 1));
    file.close();
    try {
        ks::CuaArchive::fromFile(file.fileName());
        ADD_FAILURE() << "a file past the cap opened";
    } catch (const ks::Exception &error) {
        EXPECT_EQ(error.toString(), QStringLiteral("Exception: Cua file is too large: %1 holds more than %2 bytes")
                                        .arg(file.fileName())
                                        .arg(ks::CuaArchive::kMaxTotalBytes));
    }
}

TEST(CuaArchive, TheCapsAreFarAboveAnyFirmware) {
    // These fix the caps at 64 MiB per entry and 256 MiB in all, which the arithmetic of the cap
    // tests above relies on.
    EXPECT_EQ(ks::CuaArchive::kMaxEntryBytes, 64 * 1024 * 1024);
    EXPECT_EQ(ks::CuaArchive::kMaxTotalBytes, 256 * 1024 * 1024);
}

TEST(CuaArchive, OpensFromAFileAndNamesAMissingOne) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("fw.cua")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(sim::CuaBuilder().info(0x1a2b).build());
    file.close();
    EXPECT_EQ(ks::CuaArchive::fromFile(file.fileName()).info().devTypeId, 0x1a2b);
    // A missing path throws a ks::Exception; its text is not checked here.
    EXPECT_THROW(ks::CuaArchive::fromFile(dir.filePath(QStringLiteral("missing.cua"))), ks::Exception);
}

TEST(CuaArchive, OnlyARegularFileIsReadWhateverItsSizeSays) {
    QTemporaryDir dir;
    const QByteArray archive = sim::CuaBuilder().info(0x1a2b).build();
    const QString fifo = dir.filePath(QStringLiteral("fifo.cua"));
    // The FIFO is fed a valid archive, so a reader that took its bytes would succeed; the refusal
    // must therefore come from the file type.
    const testing_support::FedFifo fed(fifo, archive);
    ASSERT_TRUE(fed.created());
    // A FIFO of its own, so a reader that drained the first one is not left waiting on it.
    const QString linkedFifo = dir.filePath(QStringLiteral("linked-fifo.cua"));
    const testing_support::FedFifo linkedFed(linkedFifo, archive);
    ASSERT_TRUE(linkedFed.created());
    const QString linkToFifo = dir.filePath(QStringLiteral("link-to-fifo.cua"));
    // Links are followed to their target: a link to a FIFO is refused, while a link to a regular
    // file opens.
    ASSERT_TRUE(QFile::link(linkedFifo, linkToFifo));
    const QString regular = dir.filePath(QStringLiteral("fw.cua"));
    QFile file(regular);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(archive);
    file.close();
    const QString linkToRegular = dir.filePath(QStringLiteral("link.cua"));
    ASSERT_TRUE(QFile::link(regular, linkToRegular));

    struct Case {
        const char *what;
        QString path;
        std::optional<QString> failure;
    };
    const QString notRegular = QStringLiteral("Exception: Cua file is not a regular file");
    // /dev/zero never ends and /dev/null gives nothing, so both must be refused by type rather
    // than by what reading them yields.
    const Case cases[] = {
        {"a FIFO fed a whole archive", fifo, notRegular},
        {"a link to that FIFO", linkToFifo, notRegular},
        {"a device that gives nothing", QStringLiteral("/dev/null"), notRegular},
        {"a device that never ends", QStringLiteral("/dev/zero"), notRegular},
        {"a link to a regular file", linkToRegular, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Rows with no failure expect the empty string that fileFailureOf returns on success.
        EXPECT_EQ(fileFailureOf(c.path), c.failure.value_or(QString()));
    }
}

} // namespace
