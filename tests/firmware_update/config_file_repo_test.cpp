/*
 * Exercises ConfigFileRepo against an ObjectBox store created afresh in a temporary folder for
 * each test. Backups are made from the simulated default configuration with one marked byte and
 * stored through the repo. They are read back in three ways: all records of a MAC through the box,
 * the stored date, and a restore read that yields the marked byte or the read's error text. The
 * MACs share their low four octets, so a lookup that used only the end of a MAC would mix them up.
 */
#include "ks_tidewell_app/src/features/database/data/object_box.h"
#include "ks_tidewell_app/src/features/firmware_update/data/config_file_repo.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include "tools/device_sim/src/config_pages.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "log_capture.h"
#include "run_until_done.h"

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace {

const QString kMac = QStringLiteral("00:1a:2b:0c:00:01");
// The same low four octets on other devices: a file is its own device's.
const QString kOtherMac = QStringLiteral("00:99:2b:0c:00:01");
const QString kThirdMac = QStringLiteral("00:77:2b:0c:00:01");

// A file of the simulated hardware, told apart by one byte of its body.
std::shared_ptr<tidewell::ConfigFileDB> backup(const QString &mac, char mark) {
    QByteArray bytes = sim::ConfigPages::defaultConfiguration();
    // Byte 40 is the mark that restoredFor and the tests read back.
    bytes[40] = mark;
    auto record = tidewell::ConfigFileDB::fromFile(ks::ConfigFile(bytes));
    record->mac = mac;
    return record;
}

class ConfigFileRepoTest : public testing::Test {
protected:
    void SetUp() override {
        // Fails the setup if the temporary folder could not be created.
        ASSERT_TRUE(documents_.isValid());
        tidewell::ObjectBoxOptions options;
        options.documentsFolder = documents_.path();
        // Every test gets its own empty store in its own folder.
        store_ = await(tidewell::ObjectBox::create(std::move(options)));
    }

    template <typename T>
    static T await(QCoro::Task<T> task) {
        return testing_support::runUntilDone(std::move(task));
    }

    // The stored file's marking byte, or the read's error.
    QString restoredFor(tidewell::ConfigFileRepo &repo, const QString &mac) {
        tidewell::DeviceDB device;
        device.mac = mac;
        device.ip = QHostAddress(QStringLiteral("10.0.0.1"));
        try {
            return QString(QChar::fromLatin1(await(repo.readConfigfileinDB(device)).bytes().at(40)));
        } catch (const ks::Exception &error) {
            return error.message();
        }
    }

    std::vector<std::shared_ptr<tidewell::ConfigFileDB>> storedFor(const QString &mac) {
        std::vector<std::shared_ptr<tidewell::ConfigFileDB>> stored = await(store_->configFileBox.getAll());
        // Fetches all records and filters them here, so the count does not depend on the repo's
        // own lookup.
        std::erase_if(stored, [&](const auto &record) { return record->mac != mac; });
        return stored;
    }

    QTemporaryDir documents_;
    std::shared_ptr<tidewell::ObjectBox> store_;
    testing_support::LogCapture log_{QStringLiteral("domain")};
};

TEST_F(ConfigFileRepoTest, ASecondBackupReplacesTheFirstKeepingItsIdAndOnlyTheWholeMacReadsIt) {
    tidewell::ConfigFileRepo repo(log_.logger(), store_);
    // First, so a lookup by the MAC's end alone would come to it before the MAC's own file.
    await(repo.storeConfigfile(backup(kOtherMac, 'o')));
    const auto first = backup(kMac, 'a');
    await(repo.storeConfigfile(first));
    const auto second = backup(kMac, 'b');

    await(repo.storeConfigfile(second));

    // Storing writes the id back into the shared record. first gets a nonzero id, and second takes
    // the same id over instead of a new one.
    EXPECT_NE(first->id, 0);
    EXPECT_EQ(second->id, first->id);
    ASSERT_EQ(storedFor(kMac).size(), 1u);
    EXPECT_EQ(storedFor(kMac).front()->dbFile().at(40), 'b');
    EXPECT_EQ(storedFor(kOtherMac).size(), 1u);
    EXPECT_TRUE(log_.lines.contains(QStringLiteral("INFO config file stored with id: ") + QString::number(first->id)));
    const std::optional<QDateTime> date = await(repo.storedDate(kMac));
    ASSERT_TRUE(date.has_value());
    // The stored date is compared with the record's date floored to whole milliseconds.
    EXPECT_EQ(date->toMSecsSinceEpoch(),
              std::chrono::floor<std::chrono::milliseconds>(second->date.time_since_epoch()).count());
    EXPECT_FALSE(await(repo.storedDate(QStringLiteral("00:00:00:00:00:00"))).has_value());
    EXPECT_EQ(restoredFor(repo, kMac), QStringLiteral("b"));
    EXPECT_EQ(restoredFor(repo, kOtherMac), QStringLiteral("o"));
    EXPECT_EQ(restoredFor(repo, kThirdMac), QStringLiteral("No config file for 10.0.0.1 in DB"));
    EXPECT_FALSE(await(repo.storedDate(kThirdMac)).has_value());
}

TEST_F(ConfigFileRepoTest, TwoBackupsOfOneMacAtOnceLeaveOneRecordThatLaterBackupsReplace) {
    tidewell::ConfigFileRepo repo(log_.logger(), store_);
    // Both stores are started before either is awaited, so they run together against one MAC and
    // must still leave a single record.
    QCoro::Task<> a = repo.storeConfigfile(backup(kMac, 'a'));
    QCoro::Task<> b = repo.storeConfigfile(backup(kMac, 'b'));
    await(std::move(a));
    await(std::move(b));

    const auto stored = storedFor(kMac);
    ASSERT_EQ(stored.size(), 1u);
    const auto later = backup(kMac, 'c');
    await(repo.storeConfigfile(later));

    // A later store reuses the surviving record's id.
    EXPECT_EQ(later->id, stored.front()->id);
    ASSERT_EQ(storedFor(kMac).size(), 1u);
    EXPECT_EQ(restoredFor(repo, kMac), QStringLiteral("c"));
}

} // namespace
