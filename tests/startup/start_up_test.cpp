/*
 * Runs startUp in-process against a temporary documents folder and an AppShell. It covers a first
 * run, a store left by an earlier run, a damaged store and a malformed DSN. The fixture fills
 * StartUpOptions with the folder, a DSN and a runner that starts the shell. Each test drives the
 * returned task with runUntilDone, then inspects the global objectbox(), the shell's window and
 * the crash reporter's client. TearDown closes the reporter and clears the global ObjectBox, so
 * later tests do not inherit them.
 */
#include "ks_tidewell_app/src/common_widgets/app_shell.h"
#include "ks_tidewell_app/src/features/crash_reporting/application/crash_reporter.h"
#include "ks_tidewell_app/src/features/database/data/object_box.h"
#include "ks_tidewell_app/src/features/database/data/store/store_exception.h"
#include "ks_tidewell_app/src/features/error_notices/data/app_key_repo.h"
#include "ks_tidewell_app/src/features/startup/application/start_up.h"

#include "folder_snapshot.h"
#include "log_capture.h"
#include "run_until_done.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using testing_support::runUntilDone;

// Well-formed so that crash reporting would come on if start-up reached it; used where start-up
// must stop before that.
const QString kWellFormedDsn = QStringLiteral("https://0123456789abcdef0123456789abcdef@o1.ingest.example.io/42");

class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(documents_.isValid()); }

    void TearDown() override {
        tidewell::CrashReporter::close();
        // Clears the global ObjectBox that startUp set, so the next test's store folder is the one
        // in use.
        tidewell::setObjectbox(nullptr);
    }

    QCoro::Task<> startUp(const QString &dsn) {
        tidewell::StartUpOptions options;
        options.documentsFolder = documents_.path();
        options.crashReportDsn = dsn;
        // startUp shows the window only through this runner, so a window still null means the
        // runner never ran.
        options.runner = [this] { shell_.start(); };
        return tidewell::startUp(std::move(options));
    }

    QString storeFolder() const { return documents_.filePath(tidewell::ObjectBox::kDirectoryName); }

    // What an earlier run leaves: a school with one device.
    void storeFromAnEarlierRun() {
        tidewell::ObjectBoxOptions options;
        options.documentsFolder = documents_.path();
        // The holder goes out of scope at the end of this function, so this store is closed before
        // startUp opens the same folder.
        const auto earlier = runUntilDone(tidewell::ObjectBox::create(std::move(options)));
        auto school = std::make_shared<tidewell::SchoolDB>();
        school->name = QStringLiteral("North");
        runUntilDone(earlier->schoolBox.put(school));
        auto device = std::make_shared<tidewell::DeviceDB>();
        device->mac = QStringLiteral("00:1a:2b:3c:4d:5e");
        // Here the relation is set with the school object itself; the test below reads it back
        // through target().
        device->school.setTarget(school);
        runUntilDone(earlier->deviceBox.put(device));
    }

    QTemporaryDir documents_;
    tidewell::AppShell shell_;
};

TEST_F(StartUpTest, WithNoStoreFolderItMakesObxInTheDocumentsFolderAndShowsTheWindow) {
    ASSERT_FALSE(QDir(storeFolder()).exists());
    runUntilDone(startUp(QString()));

    EXPECT_TRUE(QDir(storeFolder()).exists());
    // The store reports its directory with the platform's separators, so the expected path is
    // converted too.
    EXPECT_EQ(tidewell::objectbox()->store->directory(), QDir::toNativeSeparators(storeFolder()));
    ASSERT_NE(shell_.window(), nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(shell_.window()));
    EXPECT_EQ(shell_.window()->title(), QStringLiteral("Kestrin Tidewell"));
    EXPECT_NE(shell_.container().read(tidewell::appKeyRepoProvider)->key()->messageArea(), nullptr);
    // An empty DSN leaves the client disabled.
    EXPECT_FALSE(tidewell::CrashReporter::client()->isEnabled());
}

TEST_F(StartUpTest, AStoreFromAnEarlierRunOpensWithItsSchoolsAndDevices) {
    storeFromAnEarlierRun();
    runUntilDone(startUp(QString()));

    const auto schools = runUntilDone(tidewell::objectbox()->schoolBox.getAll());
    const auto devices = runUntilDone(tidewell::objectbox()->deviceBox.getAll());
    ASSERT_EQ(schools.size(), 1u);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(schools.front()->name, QStringLiteral("North"));
    EXPECT_EQ(devices.front()->mac, QStringLiteral("00:1a:2b:3c:4d:5e"));
    ASSERT_NE(devices.front()->school.target(), nullptr);
    EXPECT_EQ(devices.front()->school.target()->name, QStringLiteral("North"));
    EXPECT_NE(shell_.window(), nullptr);
}

TEST_F(StartUpTest, ADamagedStoreEndsStartUpBeforeCrashReportingAndTheWindowAndStaysAsItWas) {
    ASSERT_TRUE(QDir().mkpath(storeFolder()));
    // The same kind of 8192-byte filler the program test uses; taken as the store's file, not as a
    // folder.
    testing_support::writeFile(QDir(storeFolder()).filePath(tidewell::Store::kFileName), QByteArray(8192, '\x5a'));
    const testing_support::FolderSnapshot before(storeFolder());

    // The StoreException is expected to come out of runUntilDone; reaching the next line means
    // start-up went on.
    try {
        runUntilDone(startUp(kWellFormedDsn));
        ADD_FAILURE() << "start-up went on with a damaged store";
    } catch (const tidewell::StoreException &error) {
        // The message names the store folder in native separators, as shown to the user.
        EXPECT_TRUE(error.message().contains(QDir::toNativeSeparators(storeFolder()))) << error.message().toStdString();
    }
    EXPECT_EQ(shell_.window(), nullptr);
    // Stays off even with a well-formed DSN, because start-up stopped before crash reporting.
    EXPECT_FALSE(tidewell::CrashReporter::client()->isEnabled());
    EXPECT_EQ(testing_support::FolderSnapshot(storeFolder()), before);
}

TEST_F(StartUpTest, AMalformedDsnStillShowsTheWindowWithCrashReportingOffAndOneWarning) {
    testing_support::LogCapture application(QStringLiteral("application"));
    runUntilDone(startUp(QStringLiteral("https://key@host/42")));

    ASSERT_NE(shell_.window(), nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(shell_.window()));
    EXPECT_FALSE(tidewell::CrashReporter::client()->isEnabled());
    // Exactly one line in the application category: the warning, and nothing else logged.
    ASSERT_EQ(application.lines.size(), 1);
    EXPECT_TRUE(application.lines.front().startsWith(QStringLiteral("WARNING Crash reporting is off: ")));
}

} // namespace
