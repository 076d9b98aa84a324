/*
 * Builds a healthy store of twenty schools, each with a configuration backup, then checks start-up
 * against it in two ways. For each kind of damage, the store file is copied into a fresh documents
 * folder, damaged through the store_damage helpers, snapshotted and opened. The open must throw a
 * StoreException that names the folder and the expected reason, and the folder must come out
 * byte-identical. A second test checks that ten thousand healthy devices reopen with none lost.
 * Every store is written and closed before it is opened again.
 */
#include "folder_snapshot.h"
#include "run_until_done.h"
#include "store_damage.h"

#include "ks_tidewell_app/src/features/database/data/object_box.h"
#include "ks_tidewell_app/src/features/database/data/store/store_exception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using tidewell::ObjectBox;
using tidewell::Store;
namespace damage = testing_support::store_damage;

constexpr int kSchools = 20;
constexpr int kHealthyDevices = 10000;
// As large as a small configuration: the last backup's row then ends the file, its MAC-suffix key
// last, so the store's last byte belongs to what the MAC-suffix index holds.
constexpr int kBackupBytes = 2048;

// Pads the index to five decimal digits, so macOf(7) gives "00:1a:2b:3c:00007" and every MAC used
// here has the same length.
QString macOf(int index) { return QStringLiteral("00:1a:2b:3c:%1").arg(index, 5, 10, QChar(u'0')); }

std::shared_ptr<ObjectBox> openHolderIn(const QString &documents) {
    tidewell::ObjectBoxOptions options;
    options.documentsFolder = documents;
    // An open that fails comes out of this call as an exception, which openFailureIn catches.
    return testing_support::runUntilDone(ObjectBox::create(std::move(options)));
}

QString storeFileIn(const QString &documents) {
    // The store file lies in the kDirectoryName subfolder of the documents folder, under
    // Store::kFileName.
    return QDir(QDir(documents).filePath(ObjectBox::kDirectoryName)).filePath(Store::kFileName);
}

std::vector<std::shared_ptr<tidewell::DeviceDB>>
devicesOf(const std::vector<std::shared_ptr<tidewell::SchoolDB>> &schools, int count) {
    std::vector<std::shared_ptr<tidewell::DeviceDB>> devices;
    for (int i = 0; i < count; ++i) {
        auto device = std::make_shared<tidewell::DeviceDB>();
        device->mac = macOf(i);
        device->name = QStringLiteral("Device %1").arg(i);
        // Devices are dealt to the schools in turn, so device i belongs to school i % 20; with
        // 10000 devices each school holds 500. The school ids are read here, so the schools must
        // already have been put, since putting them assigns those ids.
        device->schoolRef = schools[std::size_t(i) % schools.size()]->schoolId;
        // Points the relation at the same id as schoolRef, so both ways of naming the school
        // agree.
        device->school.setTargetId(device->schoolRef);
        devices.push_back(device);
    }
    return devices;
}

// Twenty schools, each with a configuration backup, and that many devices among them; closed, as a
// run leaves the store.
void storeSchools(const QString &documents, int devices) {
    // This is the only reference to the holder, and it is released when the function returns,
    // before any caller reopens the folder.
    const auto holder = openHolderIn(documents);
    std::vector<std::shared_ptr<tidewell::SchoolDB>> schools;
    std::vector<std::shared_ptr<tidewell::ConfigFileDB>> backups;
    for (int i = 0; i < kSchools; ++i) {
        auto school = std::make_shared<tidewell::SchoolDB>();
        school->name = QStringLiteral("School %1").arg(i);
        schools.push_back(school);
        // Each backup is kBackupBytes of one letter: 'a' for school 0 up to 't' for school 19. No
        // two backups share content.
        auto backup = tidewell::ConfigFileDB::fromFile(ks::ConfigFile(QByteArray(kBackupBytes, char('a' + i))));
        backup->mac = macOf(i);
        backups.push_back(backup);
    }
    // Schools go first because their put fills in schoolId, which devicesOf copies into each
    // device. Backups go last, so their rows end the file as the kBackupBytes comment needs.
    testing_support::runUntilDone(holder->schoolBox.putMany(schools));
    testing_support::runUntilDone(holder->deviceBox.putMany(devicesOf(schools, devices)));
    testing_support::runUntilDone(holder->configFileBox.putMany(backups));
}

// Returns the StoreException message from one open attempt, or an empty string if the store
// opened. An empty string then fails both contains checks in the caller.
QString openFailureIn(const QString &documents) {
    try {
        // The opened holder, if any, is dropped at once.
        openHolderIn(documents);
    } catch (const tidewell::StoreException &error) {
        return error.message();
    }
    return {};
}

TEST(StartUpCheck, DamageThatSQLiteOrTheStoresReadersFindIsRefusedAndTheFolderLeftByteIdentical) {
    QTemporaryDir healthy;
    // One device per school is enough here: the damage targets row 7 and the last backup row.
    storeSchools(healthy.path(), kSchools);
    struct Case {
        const char *name;
        std::function<void(const QString &file)> damage;
        QString reason;
    };
    // With twenty backups put in order, the last backup has row id 20, which is why both index
    // cases report row 20. Id 7 exists in each of the three tables that the text cases damage.
    const Case cases[] = {
        {"cut short by its last byte", damage::cutLastByte,
         QStringLiteral("the file is damaged: row 20 missing from index ConfigFileDB_mac_suffix")},
        {"an index entry deleted",
         [](const QString &file) { damage::dropIndexEntry(file, "ConfigFileDB_mac_suffix", kSchools); },
         QStringLiteral("the file is damaged: row 20 missing from index ConfigFileDB_mac_suffix")},
        {"a device's name not UTF-8",
         [](const QString &file) { damage::writeInvalidText(file, "DeviceDB", "name", 7); },
         QStringLiteral("the stored DeviceDB with id 7 cannot be read: Stored text is not valid UTF-8")},
        {"a school's name not UTF-8",
         [](const QString &file) { damage::writeInvalidText(file, "SchoolDB", "name", 7); },
         QStringLiteral("the stored SchoolDB with id 7 cannot be read: Stored text is not valid UTF-8")},
        {"a configuration backup's MAC not UTF-8",
         [](const QString &file) { damage::writeInvalidText(file, "ConfigFileDB", "mac", 7); },
         QStringLiteral("the stored ConfigFileDB with id 7 cannot be read: Stored text is not valid UTF-8")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir documents;
        const QString file = storeFileIn(documents.path());
        // The copy needs the store's subfolder to exist first, because QFile::copy does not create
        // missing folders.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        ASSERT_TRUE(QFile::copy(storeFileIn(healthy.path()), file));
        ASSERT_NO_FATAL_FAILURE(c.damage(file));
        // The snapshot is taken after the damage, so the comparison below checks only what opening
        // changed.
        const testing_support::FolderSnapshot before(QFileInfo(file).path());

        const QString failure = openFailureIn(documents.path());

        // The message must quote the store folder with native separators before giving the reason.
        EXPECT_TRUE(failure.contains(QStringLiteral("The store in \"%1\" cannot be opened, and is left as it is: ")
                                         .arg(QDir::toNativeSeparators(QFileInfo(file).path()))))
            << failure.toStdString();
        EXPECT_TRUE(failure.contains(c.reason)) << failure.toStdString();
        EXPECT_EQ(testing_support::FolderSnapshot(QFileInfo(file).path()), before);
    }
}

TEST(StartUpCheck, AHealthyStoreOfTenThousandDevicesOpensWithAllOfThem) {
    QTemporaryDir documents;
    storeSchools(documents.path(), kHealthyDevices);
    const auto reopened = openHolderIn(documents.path());
    EXPECT_EQ(testing_support::runUntilDone(reopened->deviceBox.getAll()).size(), std::size_t(kHealthyDevices));
    EXPECT_EQ(testing_support::runUntilDone(reopened->configFileBox.getAll()).size(), std::size_t(kSchools));
}

} // namespace
