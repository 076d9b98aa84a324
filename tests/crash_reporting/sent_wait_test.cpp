#include "envelope_receiver.h"
#include "run_until_done.h"

#include "ks_tidewell_app/src/features/crash_reporting/application/sentry_client.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testing_support::EnvelopeReceiver;
using tidewell::SentryClient;
using tidewell::SentryLevel;

// Whether the task has ended after the loop has run what is ready.
struct Watched {
    bool ended = false;
};

QCoro::Task<> watch(QCoro::Task<> task, std::shared_ptr<Watched> watched) {
    co_await std::move(task);
    watched->ended = true;
}

class SentWaitTest : public ::testing::Test {
protected:
    std::shared_ptr<SentryClient> client() const {
        tidewell::SentryOptions options;
        options.dsn = receiver_.dsn();
        return SentryClient::create(options);
    }

    EnvelopeReceiver receiver_;
};

TEST_F(SentWaitTest, EndsOnlyOnceWhatWasCapturedHasReachedTheService) {
    receiver_.holdAnswers();
    const auto sending = client();
    sending->captureMessage(QStringLiteral("User feedback"), SentryLevel::info);
    const auto watched = std::make_shared<Watched>();
    auto waiting = watch(sending->sent(), watched);
    ASSERT_TRUE(receiver_.waitForEnvelopes(1));
    QCoreApplication::processEvents();
    EXPECT_FALSE(watched->ended);

    receiver_.releaseAnswers();
    testing_support::runUntilDone(std::move(waiting));
    EXPECT_EQ(sending->unsentCount(), 0u);
}

TEST_F(SentWaitTest, EndsAtOnceWithNothingQueuedOrADisabledClient) {
    testing_support::runUntilDone(client()->sent());
    testing_support::runUntilDone(SentryClient::disabled()->sent());
}

TEST_F(SentWaitTest, EndsWhenTheClientIsClosedBeforeTheServiceAnswers) {
    receiver_.holdAnswers();
    auto sending = client();
    sending->captureMessage(QStringLiteral("User feedback"), SentryLevel::info);
    auto waiting = sending->sent();
    ASSERT_TRUE(receiver_.waitForEnvelopes(1));
    sending.reset();
    testing_support::runUntilDone(std::move(waiting));
}

} // namespace
