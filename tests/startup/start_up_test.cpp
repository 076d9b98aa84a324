#include "ks_tidewell_app/src/common_widgets/app_shell.h"
#include "ks_tidewell_app/src/features/crash_reporting/application/crash_reporter.h"
#include "ks_tidewell_app/src/features/error_notices/data/app_key_repo.h"
#include "ks_tidewell_app/src/features/startup/application/start_up.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include "log_capture.h"
#include "run_until_done.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kWellFormedDsn = QStringLiteral("https://0123456789abcdef0123456789abcdef@o1.ingest.example.io/42");

class StartUpTest : public ::testing::Test {
protected:
    void TearDown() override { tidewell::CrashReporter::close(); }

    tidewell::StartUpOptions options(tidewell::StoreOpener openStore, const QString &dsn) {
        tidewell::StartUpOptions startUp;
        startUp.openStore = std::move(openStore);
        startUp.crashReportDsn = dsn;
        startUp.runner = [this] { shell_.start(); };
        return startUp;
    }

    tidewell::AppShell shell_;
};

TEST_F(StartUpTest, AStoreThatCannotOpenEndsStartUpBeforeCrashReportingAndTheWindow) {
    const tidewell::StoreOpener failing = []() -> QCoro::Task<> {
        throw ks::Exception(QStringLiteral("file is not a database"));
        co_return;
    };
    EXPECT_THROW(testing_support::runUntilDone(tidewell::startUp(options(failing, kWellFormedDsn))), ks::Exception);
    EXPECT_EQ(shell_.window(), nullptr);
    EXPECT_FALSE(tidewell::CrashReporter::client()->isEnabled());
}

TEST_F(StartUpTest, AMalformedDsnStillShowsTheWindowWithCrashReportingOffAndOneWarning) {
    testing_support::LogCapture application(QStringLiteral("application"));
    const tidewell::StoreOpener opening = []() -> QCoro::Task<> { co_return; };
    testing_support::runUntilDone(tidewell::startUp(options(opening, QStringLiteral("https://key@host/42"))));

    ASSERT_NE(shell_.window(), nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(shell_.window()));
    EXPECT_EQ(shell_.window()->title(), QStringLiteral("Kestrin Tidewell"));
    EXPECT_NE(shell_.container().read(tidewell::appKeyRepoProvider)->key()->messageArea(), nullptr);
    EXPECT_FALSE(tidewell::CrashReporter::client()->isEnabled());
    ASSERT_EQ(application.lines.size(), 1);
    EXPECT_TRUE(application.lines.front().startsWith(QStringLiteral("WARNING Crash reporting is off: ")));
}

} // namespace
