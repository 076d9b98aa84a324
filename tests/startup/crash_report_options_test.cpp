/*
 * Checks the options that crashReportOptions builds from a DSN: every transaction is sampled and
 * there is no idle timeout. The root logger is forwarded with INFO as breadcrumbs and SEVERE as
 * events, beforeSend hands events on unchanged, and every other limit equals the default
 * SentryOptions.
 */
#include "ks_tidewell_app/src/features/startup/application/crash_report_options.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using tidewell::SentryOptions;

TEST(CrashReportOptions, SampleEveryTransactionKeepInteractionTransactionsOpenAndForwardTheRootLogger) {
    const SentryOptions options = tidewell::crashReportOptions(QStringLiteral("dsn"));
    EXPECT_EQ(options.dsn, QStringLiteral("dsn"));
    EXPECT_EQ(options.tracesSampleRate, 1.0);
    // nullopt here, against the default of 3 s checked below, means transactions are not closed
    // for being idle.
    EXPECT_EQ(options.idleTimeout, std::nullopt);
    ASSERT_TRUE(options.logForwarding.has_value());
    EXPECT_EQ(options.logForwarding->logger, &ks::Logger::root());
    EXPECT_EQ(options.logForwarding->breadcrumbLevel, ks::LogLevel::info);
    EXPECT_EQ(options.logForwarding->eventLevel, ks::LogLevel::severe);
}

TEST(CrashReportOptions, BeforeSendHandsAnEqualCopyOn) {
    tidewell::SentryEvent transaction;
    transaction.transaction = QStringLiteral("newScanButton");
    transaction.startTimestamp = std::chrono::system_clock::now();
    transaction.level = tidewell::SentryLevel::info;
    const tidewell::SentryEvent copy = tidewell::crashReportOptions(QString()).beforeSend(transaction);
    // The copy is compared through its JSON form, field for field.
    EXPECT_EQ(copy.toJson(), transaction.toJson());
}

TEST(CrashReportOptions, EveryOtherOptionKeepsTheClientDefault) {
    const SentryOptions options = tidewell::crashReportOptions(QString());
    EXPECT_EQ(options.maxQueuedEnvelopes, 30u);
    EXPECT_EQ(options.maxBreadcrumbs, 100u);
    EXPECT_EQ(options.maxSpans, 1000u);
    EXPECT_EQ(options.sendTimeout, 30s);
    EXPECT_EQ(options.failureWarningInterval, 60s);
    // Read from a default SentryOptions, these show that the 1.0 rate and the missing idle timeout
    // in the first test differ from the defaults.
    EXPECT_EQ(SentryOptions{}.idleTimeout, 3s);
    EXPECT_EQ(SentryOptions{}.tracesSampleRate, std::nullopt);
}

} // namespace
