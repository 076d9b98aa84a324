#include "envelope_receiver.h"

#include "ks_tidewell_app/src/features/crash_reporting/application/user_interaction_recorder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using testing_support::EnvelopeReceiver;
using tidewell::SentryClient;
using tidewell::SentryOptions;
using tidewell::UserInteractionRecorder;

QString transactionName(const testing_support::ReceivedEnvelope &envelope) {
    return envelope.item(QStringLiteral("transaction")).json[QStringLiteral("transaction")].toString();
}

class UserInteractionRecorderTest : public ::testing::Test {
protected:
    std::shared_ptr<SentryClient> client(std::optional<std::chrono::milliseconds> idleTimeout) const {
        SentryOptions options;
        options.dsn = receiver_.dsn();
        options.tracesSampleRate = 1.0;
        options.idleTimeout = idleTimeout;
        return SentryClient::create(options);
    }

    EnvelopeReceiver receiver_;
};

TEST_F(UserInteractionRecorderTest, ActingOnAnotherPartFinishesTheOpenTransaction) {
    const auto sentry = client(std::nullopt);
    UserInteractionRecorder transactions(sentry);
    transactions.onInteraction(QStringLiteral("newScanButton"));
    const auto first = sentry->currentSpan();
    ASSERT_NE(first, nullptr);
    transactions.onInteraction(QStringLiteral("newScanButton"));
    EXPECT_EQ(sentry->currentSpan(), first);

    transactions.onInteraction(QStringLiteral("refreshButton"));
    EXPECT_TRUE(first->isFinished());
    ASSERT_NE(sentry->currentSpan(), nullptr);
    EXPECT_NE(sentry->currentSpan(), first);
    ASSERT_TRUE(receiver_.waitForEnvelopes(1));
    EXPECT_EQ(transactionName(receiver_.envelopes().front()), QStringLiteral("newScanButton"));
    EXPECT_EQ(receiver_.envelopes().front().item(QStringLiteral("transaction")).json[QStringLiteral("contexts")]
                  [QStringLiteral("trace")][QStringLiteral("op")]
                      .toString(),
              QStringLiteral("ui.action.click"));
}

TEST_F(UserInteractionRecorderTest, ActingOnAPartThatTheWorkFinishedOpensANewTransaction) {
    const auto sentry = client(std::nullopt);
    UserInteractionRecorder transactions(sentry);
    transactions.onInteraction(QStringLiteral("newScanButton"));
    sentry->currentSpan()->finish();
    EXPECT_EQ(sentry->currentSpan(), nullptr);
    transactions.onInteraction(QStringLiteral("newScanButton"));
    EXPECT_NE(sentry->currentSpan(), nullptr);
}

TEST_F(UserInteractionRecorderTest, WithAnIdleTimeOutAQuietTransactionFinishesOnItsOwn) {
    const auto sentry = client(20ms);
    UserInteractionRecorder transactions(sentry);
    transactions.onInteraction(QStringLiteral("newScanButton"));
    ASSERT_TRUE(receiver_.waitForEnvelopes(1));
    EXPECT_EQ(sentry->currentSpan(), nullptr);
    EXPECT_EQ(transactionName(receiver_.envelopes().front()), QStringLiteral("newScanButton"));
}

TEST_F(UserInteractionRecorderTest, UnnamedPartsAndADisabledClientOpenNothing) {
    const auto enabled = client(std::nullopt);
    UserInteractionRecorder named(enabled);
    named.onInteraction(QString());
    EXPECT_EQ(enabled->currentSpan(), nullptr);

    const auto disabled = SentryClient::disabled();
    UserInteractionRecorder none(disabled);
    none.onInteraction(QStringLiteral("newScanButton"));
    EXPECT_EQ(disabled->currentSpan(), nullptr);
}

} // namespace
