/*
 * Tests CrashReporter, the process-wide holder of the crash-report client. init runs the given UI
 * runner exactly once, whatever the DSN. A missing or malformed DSN leaves a disabled client that
 * captures and sends nothing and logs at most one warning, which never contains the key. A
 * well-formed DSN gives an enabled client that sends severe log records as envelopes to a local
 * receiver until close.
 */
#include "envelope_receiver.h"
#include "root_records.h"

#include "ks_tidewell_app/src/features/crash_reporting/application/crash_reporter.h"
#include "ks_tidewell_app/src/utils/loggers.h"

#include "run_until_done.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using testing_support::EnvelopeReceiver;
using testing_support::RootRecords;
using tidewell::CrashReporter;
using tidewell::SentryId;
using tidewell::SentryLevel;
using tidewell::SentryOptions;

// Runs a local event loop for the period, giving any late send time to arrive.
void settle(std::chrono::milliseconds period) {
    QEventLoop loop;
    QTimer::singleShot(period, &loop, &QEventLoop::quit);
    loop.exec();
}

class CrashReporterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tidewell::setUpLogging(); }

    // Closing after each test keeps one test's process-wide client from carrying into the next.
    void TearDown() override { CrashReporter::close(); }

    SentryOptions optionsWithDsn(const QString &dsn) const {
        SentryOptions options;
        options.dsn = dsn;
        options.logger = &tidewell::applicationLogger();
        options.logForwarding = tidewell::SentryLogForwarding{};
        return options;
    }

    // Returns how often init called the runner; the count lives in a local that is read after init
    // has finished.
    int initialise(const QString &dsn) {
        int runs = 0;
        const std::function<void()> runner = [&runs] { ++runs; };
        testing_support::runUntilDone(CrashReporter::init(optionsWithDsn(dsn), runner));
        return runs;
    }

    EnvelopeReceiver receiver_;
    RootRecords records_;
};

struct DisabledCase {
    QString dsn;
    QStringList warnings;
};

TEST_F(CrashReporterTest, MissingOrMalformedDsnStillRunsTheUiWithADisabledClient) {
    // Upper-casing the public key breaks the rule that it be lower-case hexadecimal.
    const QString malformed = receiver_.dsn().replace(EnvelopeReceiver::kPublicKey, EnvelopeReceiver::kPublicKey.toUpper());
    const DisabledCase cases[] = {
        {QString(), {}},
        {malformed, {QStringLiteral("WARNING Crash reporting is off: Invalid argument(s): Malformed DSN: the user part "
                                    "must be a public key of 32 lower-case hexadecimal digits")}},
    };
    for (const DisabledCase &disabled : cases) {
        records_.records.clear();
        // The runner still runs exactly once, even without a usable DSN.
        EXPECT_EQ(initialise(disabled.dsn), 1);
        const auto client = CrashReporter::client();
        EXPECT_FALSE(client->isEnabled());
        // A disabled client returns the empty id instead of capturing.
        EXPECT_EQ(client->captureMessage(QStringLiteral("User feedback"), SentryLevel::info), SentryId::empty());
        const tidewell::SentryUserFeedback feedback{SentryId::newId(), QStringLiteral("Ada"),
                                                    QStringLiteral("ada@example.org"), QStringLiteral("x")};
        EXPECT_THROW(testing_support::runUntilDone(client->deliverUserFeedback(feedback)), ks::Exception);
        // An enabled client would report this severe record; the empty receiver at the end shows
        // that nothing was sent.
        tidewell::dataLogger().severe(QStringLiteral("not reported"));
        EXPECT_EQ(client->startTransaction(QStringLiteral("button"), QStringLiteral("ui.action.click")), nullptr);
        EXPECT_EQ(client->currentSpan(), nullptr);
        EXPECT_EQ(records_.at(ks::LogLevel::warning), disabled.warnings);
        // The warning must not copy the public key into the log.
        EXPECT_FALSE(records_.anyContains(EnvelopeReceiver::kPublicKey));
        CrashReporter::close();
    }
    settle(200ms);
    // After the pause, nothing from either case has reached the receiver.
    EXPECT_TRUE(receiver_.envelopes().empty());
}

TEST_F(CrashReporterTest, WellFormedDsnEnablesTheProcessWideClientUntilClosed) {
    EXPECT_EQ(initialise(receiver_.dsn()), 1);
    ASSERT_TRUE(CrashReporter::client()->isEnabled());
    tidewell::dataLogger().severe(QStringLiteral("reported"));
    // The forwarded severe record arrives as an envelope.
    ASSERT_TRUE(receiver_.waitForEnvelopes(1));

    CrashReporter::close();
    // After close, client() hands out a disabled client.
    EXPECT_FALSE(CrashReporter::client()->isEnabled());
}

} // namespace
