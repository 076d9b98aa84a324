/*
 * Tests deliverUserFeedback on the crash-report client against a local envelope receiver. The
 * captured message and the feedback each arrive as an envelope, and the delivery task completes
 * only after the service has answered. A refusing status, a refused connection, silence beyond the
 * send timeout, a missing event id, a disabled client or closing the client make it fail. Each
 * failure carries a text that names the reason.
 */
#include "envelope_receiver.h"
#include "run_until_done.h"

#include "ks_tidewell_app/src/features/crash_reporting/application/sentry_client.h"

#include "ks_firmware_loader/src/async/error_text.h"

#include <QCoreApplication>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

using namespace std::chrono_literals;
using testing_support::EnvelopeReceiver;
using tidewell::SentryClient;
using tidewell::SentryId;
using tidewell::SentryLevel;
using tidewell::SentryUserFeedback;

// The delivery's failure text, or none when the service took the feedback.
std::optional<QString> deliveryFailure(QCoro::Task<> delivering) {
    // Runs the task to its end and turns any exception into its text through errorText.
    try {
        testing_support::runUntilDone(std::move(delivering));
    } catch (...) {
        return ks::errorText(std::current_exception());
    }
    return std::nullopt;
}

// The task, marking when it has ended, failed or not.
QCoro::Task<> endsInto(QCoro::Task<> task, std::shared_ptr<bool> ended) {
    // The flag is set on both paths and the error is rethrown, so a failure still reaches the
    // awaiter.
    try {
        co_await std::move(task);
    } catch (...) {
        *ended = true;
        throw;
    }
    *ended = true;
}

class FeedbackDeliveryTest : public ::testing::Test {
protected:
    // The default 30 s send timeout is long enough that only the silence case needs a shorter one.
    static std::shared_ptr<SentryClient> clientFor(const QString &dsn, std::chrono::milliseconds sendTimeout = 30s) {
        tidewell::SentryOptions options;
        options.dsn = dsn;
        options.sendTimeout = sendTimeout;
        return SentryClient::create(options);
    }

    static SentryUserFeedback feedbackFor(const SentryId &eventId) {
        return SentryUserFeedback{eventId, QStringLiteral("Ada"), QStringLiteral("ada@example.org"),
                                  QStringLiteral("The scan stopped.")};
    }

    // A feedback tied to a message event of the client, as the form sends it.
    static QCoro::Task<> deliverFrom(const std::shared_ptr<SentryClient> &client) {
        // captureMessage runs first, so its id ties the feedback to a real event.
        return client->deliverUserFeedback(feedbackFor(client->captureMessage(QStringLiteral("User feedback"),
                                                                              SentryLevel::info)));
    }

    EnvelopeReceiver receiver_;
};

TEST_F(FeedbackDeliveryTest, CompletesOnlyOnceTheServiceHasTakenTheFeedback) {
    // Holding answers stops the receiver from replying, so the delivery must stay pending.
    receiver_.holdAnswers();
    const auto client = clientFor(receiver_.dsn());
    const SentryId id = client->captureMessage(QStringLiteral("User feedback"), SentryLevel::info);
    const auto ended = std::make_shared<bool>(false);
    auto delivering = endsInto(client->deliverUserFeedback(feedbackFor(id)), ended);
    // Two envelopes arrive: the captured message and the feedback.
    ASSERT_TRUE(receiver_.waitForEnvelopes(2));
    // Processing events gives the delivery a chance to end early if it did not wait for the
    // answer.
    QCoreApplication::processEvents();
    EXPECT_FALSE(*ended);

    receiver_.releaseAnswers();
    // Once answers are released, the delivery completes without a failure.
    EXPECT_EQ(deliveryFailure(std::move(delivering)), std::nullopt);
    EXPECT_TRUE(*ended);
    bool reported = false;
    for (const testing_support::ReceivedEnvelope &envelope : receiver_.envelopes()) {
        // Only an envelope that carries a user_report item yields a non-empty report.
        const QJsonObject report = envelope.item(QStringLiteral("user_report")).json;
        if (!report.isEmpty()) {
            reported = true;
            EXPECT_EQ(report[QStringLiteral("event_id")].toString(), id.toString());
            EXPECT_EQ(report[QStringLiteral("comments")].toString(), QStringLiteral("The scan stopped."));
        }
    }
    EXPECT_TRUE(reported);
}

TEST_F(FeedbackDeliveryTest, FailsWithTheReasonWhenTheServiceRefusesCannotBeReachedOrKeepsSilent) {
    struct Case {
        const char *service;
        std::function<QString()> dsn;
        std::chrono::milliseconds sendTimeout;
        QString failure;
    };
    // Each dsn function prepares the receiver before returning its DSN, so the setup happens just
    // before that case's client is made.
    const Case cases[] = {
        {"answers 429",
         [this] {
             receiver_.answerWithStatus(429, "Too Many Requests");
             return receiver_.dsn();
         },
         30s, QStringLiteral("Exception: the service answered HTTP 429")},
        {"a closed port",
         [] {
             // The receiver is destroyed on return, leaving a DSN whose port is closed.
             const EnvelopeReceiver closed;
             return closed.dsn();
         },
         30s, QStringLiteral("Exception: Connection refused")},
        {"accepts and never answers",
         [this] {
             // The receiver stays silent, and the 300 ms send timeout makes the case fail quickly
             // with a text naming that time.
             receiver_.holdAnswers();
             return receiver_.dsn();
         },
         300ms, QStringLiteral("Exception: no answer within 300 ms")},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.service);
        const auto client = clientFor(each.dsn(), each.sendTimeout);
        EXPECT_EQ(deliveryFailure(deliverFrom(client)), each.failure);
    }
}

TEST_F(FeedbackDeliveryTest, FailsAtOnceWhenNothingCouldTieItToAnEventOrTheClientIsOff) {
    // An empty id fails before anything is sent, as the empty receiver below confirms.
    EXPECT_EQ(deliveryFailure(clientFor(receiver_.dsn())->deliverUserFeedback(feedbackFor(SentryId::empty()))),
              QStringLiteral("Exception: the feedback has no event id"));
    EXPECT_EQ(deliveryFailure(SentryClient::disabled()->deliverUserFeedback(feedbackFor(SentryId::newId()))),
              QStringLiteral("Exception: crash reporting is off"));
    EXPECT_TRUE(receiver_.envelopes().empty());
}

TEST_F(FeedbackDeliveryTest, FailsWhenTheClientIsClosedBeforeTheServiceAnswers) {
    receiver_.holdAnswers();
    auto client = clientFor(receiver_.dsn());
    auto delivering = deliverFrom(client);
    ASSERT_TRUE(receiver_.waitForEnvelopes(2));
    // Releasing the test's handle closes the client while the answer is still held, and the
    // pending delivery fails instead of waiting.
    client.reset();
    EXPECT_EQ(deliveryFailure(std::move(delivering)), QStringLiteral("Exception: the crash-report client was closed"));
}

} // namespace
