#include "envelope_receiver.h"
#include "root_records.h"
#include "run_until_done.h"

#include "ks_tidewell_app/src/features/crash_reporting/application/sentry_client.h"
#include "ks_tidewell_app/src/features/crash_reporting/domain/no_op_sentry_span.h"
#include "ks_tidewell_app/src/utils/loggers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using testing_support::EnvelopeReceiver;
using testing_support::ReceivedEnvelope;
using testing_support::RootRecords;
using tidewell::SentryClient;
using tidewell::SentryId;
using tidewell::SentryLevel;
using tidewell::SentryOptions;

template <typename Condition>
bool processEventsUntil(Condition condition, std::chrono::milliseconds timeout = 5s) {
    const QDeadlineTimer deadline(timeout);
    while (!condition() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return condition();
}

QStringList breadcrumbMessages(const QJsonObject &event) {
    QStringList messages;
    for (const QJsonValue &breadcrumb : event[QStringLiteral("breadcrumbs")][QStringLiteral("values")].toArray()) {
        messages.append(breadcrumb[QStringLiteral("message")].toString());
    }
    return messages;
}

QString eventMessage(const ReceivedEnvelope &envelope) {
    return envelope.item(QStringLiteral("event")).json[QStringLiteral("message")][QStringLiteral("formatted")].toString();
}

class SentryClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tidewell::setUpLogging(); }

    void TearDown() override {
        EXPECT_TRUE(receiver_.errors().isEmpty()) << receiver_.errors().join(u'\n').toStdString();
        EXPECT_FALSE(records_.anyContains(EnvelopeReceiver::kPublicKey));
    }

    SentryOptions options() const {
        SentryOptions options;
        options.dsn = receiver_.dsn();
        options.logger = &tidewell::applicationLogger();
        return options;
    }

    SentryOptions forwardingOptions() const {
        SentryOptions forwarding = options();
        forwarding.logForwarding = tidewell::SentryLogForwarding{};
        return forwarding;
    }

    EnvelopeReceiver receiver_;
    RootRecords records_;
};

TEST_F(SentryClientTest, SevereRecordBecomesAnEventCarryingTheEarlierBreadcrumbs) {
    const auto client = SentryClient::create(forwardingOptions());
    tidewell::presentationLogger().config(QStringLiteral("Pressed New Scan"));
    tidewell::libLogger().info(QStringLiteral("scan started"));
    tidewell::libLogger().warning(QStringLiteral("slow answer"));
    tidewell::dataLogger().severe(QStringLiteral("column setting unreadable"));

    ASSERT_TRUE(receiver_.waitForEnvelopes(1));
    // Sends keep their order, so had the WARNING become an event it would have come first.
    const ReceivedEnvelope &envelope = receiver_.envelopes().front();
    EXPECT_EQ(envelope.method, "POST");
    EXPECT_EQ(envelope.path, "/api/42/envelope/");
    EXPECT_EQ(envelope.headers.value("content-encoding"), "gzip");
    EXPECT_EQ(envelope.headers.value("content-type"), "application/x-sentry-envelope");
    EXPECT_TRUE(envelope.headers.value("x-sentry-auth").contains("sentry_key=" + EnvelopeReceiver::kPublicKey.toLatin1()));
    ASSERT_EQ(envelope.items.size(), 1u);
    const QJsonObject event = envelope.items.front().json;
    EXPECT_EQ(envelope.items.front().header[QStringLiteral("type")].toString(), QStringLiteral("event"));
    EXPECT_EQ(envelope.header[QStringLiteral("event_id")], event[QStringLiteral("event_id")]);
    EXPECT_FALSE(envelope.header.contains(QStringLiteral("dsn")));
    EXPECT_EQ(eventMessage(envelope), QStringLiteral("column setting unreadable"));
    EXPECT_EQ(event[QStringLiteral("level")].toString(), QStringLiteral("error"));
    EXPECT_EQ(event[QStringLiteral("logger")].toString(), QStringLiteral("data"));
    EXPECT_EQ(breadcrumbMessages(event), (QStringList{QStringLiteral("scan started"), QStringLiteral("slow answer")}));
}

TEST_F(SentryClientTest, LaterEventsCarryTheLatestBreadcrumbsUpToTheLimit) {
    SentryOptions bounded = forwardingOptions();
    bounded.maxBreadcrumbs = 3;
    const auto client = SentryClient::create(bounded);
    for (int index = 1; index <= 5; ++index) {
        tidewell::applicationLogger().info(QStringLiteral("step %1").arg(index));
    }
    tidewell::dataLogger().shout(QStringLiteral("gave up"));

    ASSERT_TRUE(receiver_.waitForEnvelopes(1));
    const QJsonObject event = receiver_.envelopes().front().item(QStringLiteral("event")).json;
    EXPECT_EQ(event[QStringLiteral("level")].toString(), QStringLiteral("fatal"));
    EXPECT_EQ(breadcrumbMessages(event),
              (QStringList{QStringLiteral("step 3"), QStringLiteral("step 4"), QStringLiteral("step 5")}));
}

TEST_F(SentryClientTest, FeedbackFollowsItsMessageEventUnderTheSameId) {
    const auto client = SentryClient::create(options());
    const SentryId id = client->captureMessage(QStringLiteral("User feedback"), SentryLevel::info);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(id.toString()).hasMatch());
    EXPECT_FALSE(id.isEmpty());
    const tidewell::SentryUserFeedback sent{id, QStringLiteral("Ada"), QStringLiteral("ada@example.org"),
                                            QStringLiteral("Not supplied")};
    testing_support::runUntilDone(client->deliverUserFeedback(sent));

    ASSERT_TRUE(receiver_.waitForEnvelopes(2));
    // The event goes through the queue and the feedback at once, so either may arrive first.
    const bool eventFirst = eventMessage(receiver_.envelopes()[0]) == QStringLiteral("User feedback");
    const ReceivedEnvelope &message = receiver_.envelopes()[eventFirst ? 0 : 1];
    EXPECT_EQ(eventMessage(message), QStringLiteral("User feedback"));
    EXPECT_EQ(message.item(QStringLiteral("event")).json[QStringLiteral("level")].toString(), QStringLiteral("info"));
    EXPECT_EQ(message.item(QStringLiteral("event")).json[QStringLiteral("event_id")].toString(), id.toString());
    const ReceivedEnvelope &feedback = receiver_.envelopes()[eventFirst ? 1 : 0];
    EXPECT_EQ(feedback.header[QStringLiteral("event_id")].toString(), id.toString());
    EXPECT_EQ(feedback.item(QStringLiteral("user_report")).json,
              (QJsonObject{{QStringLiteral("event_id"), id.toString()},
                           {QStringLiteral("name"), QStringLiteral("Ada")},
                           {QStringLiteral("email"), QStringLiteral("ada@example.org")},
                           {QStringLiteral("comments"), QStringLiteral("Not supplied")}}));
}

TEST_F(SentryClientTest, TransactionIsSentWithItsSpansWhenItFinishes) {
    SentryOptions tracing = options();
    tracing.tracesSampleRate = 1.0;
    const auto client = SentryClient::create(tracing);
    const auto transaction = client->startTransaction(QStringLiteral("newScanButton"), QStringLiteral("ui.action.click"));
    ASSERT_NE(transaction, nullptr);
    ASSERT_EQ(client->currentSpan(), transaction);

    client->currentSpan()->setData(QStringLiteral("schoolCounts"), 2);
    const auto scan = client->currentSpan()->startChild(QStringLiteral("discoveryService"), QStringLiteral("Scan school"));
    scan->setData(QStringLiteral("school.name"), QStringLiteral("North"));
    const auto inner = scan->startChild(QStringLiteral("operation"), std::nullopt);
    inner->finish();
    scan->finish();
    scan->setData(QStringLiteral("late"), true);
    const auto open = transaction->startChild(QStringLiteral("discoveryService"), QStringLiteral("Clear school"));
    transaction->finish();
    EXPECT_EQ(client->currentSpan(), nullptr);
    EXPECT_EQ(transaction->startChild(QStringLiteral("late"), std::nullopt), tidewell::NoOpSentrySpan::instance());

    ASSERT_TRUE(receiver_.waitForEnvelopes(1));
    const QJsonObject sent = receiver_.envelopes().front().item(QStringLiteral("transaction")).json;
    EXPECT_EQ(sent[QStringLiteral("type")].toString(), QStringLiteral("transaction"));
    EXPECT_EQ(sent[QStringLiteral("transaction")].toString(), QStringLiteral("newScanButton"));
    const QJsonObject trace = sent[QStringLiteral("contexts")][QStringLiteral("trace")].toObject();
    EXPECT_EQ(trace[QStringLiteral("op")].toString(), QStringLiteral("ui.action.click"));
    EXPECT_EQ(trace[QStringLiteral("data")][QStringLiteral("schoolCounts")].toInt(), 2);
    const QJsonArray spans = sent[QStringLiteral("spans")].toArray();
    ASSERT_EQ(spans.size(), 3);
    const QJsonObject scanSpan = spans[0].toObject();
    const QJsonObject innerSpan = spans[1].toObject();
    const QJsonObject openSpan = spans[2].toObject();
    EXPECT_EQ(scanSpan[QStringLiteral("parent_span_id")], trace[QStringLiteral("span_id")]);
    EXPECT_EQ(innerSpan[QStringLiteral("parent_span_id")], scanSpan[QStringLiteral("span_id")]);
    EXPECT_EQ(openSpan[QStringLiteral("parent_span_id")], trace[QStringLiteral("span_id")]);
    for (const QJsonValue &span : spans) {
        EXPECT_EQ(span[QStringLiteral("trace_id")], trace[QStringLiteral("trace_id")]);
        EXPECT_TRUE(span.toObject().contains(QStringLiteral("timestamp")));
    }
    EXPECT_EQ(scanSpan[QStringLiteral("description")].toString(), QStringLiteral("Scan school"));
    EXPECT_EQ(scanSpan[QStringLiteral("data")].toObject(),
              (QJsonObject{{QStringLiteral("school.name"), QStringLiteral("North")}}));
    EXPECT_FALSE(innerSpan.contains(QStringLiteral("description")));
    EXPECT_EQ(scanSpan[QStringLiteral("status")].toString(), QStringLiteral("ok"));
    EXPECT_EQ(openSpan[QStringLiteral("status")].toString(), QStringLiteral("deadline_exceeded"));
}

TEST_F(SentryClientTest, EventInsideATransactionCarriesItsTrace) {
    SentryOptions tracing = options();
    tracing.tracesSampleRate = 1.0;
    const auto client = SentryClient::create(tracing);
    const auto transaction = client->startTransaction(QStringLiteral("refreshButton"), QStringLiteral("ui.action.click"));
    client->captureMessage(QStringLiteral("inside"), SentryLevel::warning);

    ASSERT_TRUE(receiver_.waitForEnvelopes(1));
    const QJsonObject event = receiver_.envelopes().front().item(QStringLiteral("event")).json;
    EXPECT_EQ(event[QStringLiteral("contexts")][QStringLiteral("trace")][QStringLiteral("op")].toString(),
              QStringLiteral("ui.action.click"));
}

TEST_F(SentryClientTest, NoTransactionWithoutTracingAndChildrenOfANoOpSpanAreItself) {
    const auto client = SentryClient::create(options());
    EXPECT_EQ(client->startTransaction(QStringLiteral("button"), QStringLiteral("ui.action.click")), nullptr);
    EXPECT_EQ(client->currentSpan(), nullptr);
    const auto noOp = tidewell::NoOpSentrySpan::instance();
    EXPECT_EQ(noOp->startChild(QStringLiteral("discoveryService"), QStringLiteral("Scan school")), noOp);
}

TEST_F(SentryClientTest, BeforeSendHookDecidesWhatIsSent) {
    SentryOptions hooked = options();
    hooked.tracesSampleRate = 1.0;
    QStringList seen;
    hooked.beforeSend = [&seen](const tidewell::SentryEvent &event) {
        seen.append(event.isTransaction() ? event.transaction : event.message);
        tidewell::SentryEvent copy = event;
        copy.logger = QStringLiteral("hooked");
        return copy;
    };
    const auto client = SentryClient::create(hooked);
    client->captureMessage(QStringLiteral("plain"), SentryLevel::info);
    client->startTransaction(QStringLiteral("button"), QStringLiteral("ui.action.click"))->finish();

    ASSERT_TRUE(receiver_.waitForEnvelopes(2));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("plain"), QStringLiteral("button")}));
    EXPECT_EQ(receiver_.envelopes()[0].item(QStringLiteral("event")).json[QStringLiteral("logger")].toString(),
              QStringLiteral("hooked"));
    EXPECT_EQ(receiver_.envelopes()[1].item(QStringLiteral("transaction")).json[QStringLiteral("logger")].toString(),
              QStringLiteral("hooked"));
}

TEST_F(SentryClientTest, FailedCaptureGivesTheEmptyIdAndAWarning) {
    SentryOptions failing = options();
    failing.beforeSend = [](const tidewell::SentryEvent &) -> tidewell::SentryEvent {
        throw ks::StateError(QStringLiteral("hook broke"));
    };
    const auto client = SentryClient::create(failing);
    EXPECT_EQ(client->captureMessage(QStringLiteral("User feedback"), SentryLevel::info), SentryId::empty());
    EXPECT_EQ(SentryId::empty().toString(), QString(32, u'0'));
    EXPECT_EQ(client->unsentCount(), 0u);
    EXPECT_EQ(records_.at(ks::LogLevel::warning),
              (QStringList{QStringLiteral("WARNING Crash report not captured: Bad state: hook broke")}));
}

TEST_F(SentryClientTest, SlowServiceLeavesTheLoopFreeAndDropsTheOldestWaitingEnvelopes) {
    receiver_.holdAnswers();
    SentryOptions bounded = options();
    bounded.maxQueuedEnvelopes = 3;
    const auto client = SentryClient::create(bounded);
    std::vector<SentryId> ids;
    for (int index = 0; index < 10; ++index) {
        ids.push_back(client->captureMessage(QStringLiteral("message %1").arg(index), SentryLevel::info));
    }
    ASSERT_TRUE(receiver_.waitForEnvelopes(1));
    bool loopTurned = false;
    QTimer::singleShot(0, [&loopTurned] { loopTurned = true; });
    EXPECT_TRUE(processEventsUntil([&loopTurned] { return loopTurned; }));
    EXPECT_EQ(client->unsentCount(), 4u);

    receiver_.releaseAnswers();
    ASSERT_TRUE(receiver_.waitForEnvelopes(4));
    EXPECT_TRUE(processEventsUntil([&client] { return client->unsentCount() == 0; }));
    QStringList received;
    for (const ReceivedEnvelope &envelope : receiver_.envelopes()) {
        received.append(eventMessage(envelope));
    }
    EXPECT_EQ(received, (QStringList{QStringLiteral("message 0"), QStringLiteral("message 7"),
                                     QStringLiteral("message 8"), QStringLiteral("message 9")}));
    EXPECT_EQ(records_.at(ks::LogLevel::warning),
              (QStringList{QStringLiteral("WARNING Crash reports dropped: more than 3 waiting to be sent")}));
    EXPECT_TRUE(records_.at(ks::LogLevel::severe).isEmpty());
}

enum class Outage { down, silent };

TEST_F(SentryClientTest, UnreachableOrSilentServiceGivesOneWarningAndNoSevereLine) {
    for (const Outage outage : {Outage::down, Outage::silent}) {
        records_.records.clear();
        auto service = std::make_unique<EnvelopeReceiver>();
        SentryOptions shortTimeout = forwardingOptions();
        shortTimeout.dsn = service->dsn();
        shortTimeout.sendTimeout = 100ms;
        if (outage == Outage::down) {
            service.reset();
        } else {
            service->holdAnswers();
        }
        const auto client = SentryClient::create(shortTimeout);
        for (int index = 0; index < 3; ++index) {
            tidewell::dataLogger().severe(QStringLiteral("failure %1").arg(index));
        }
        bool loopTurned = false;
        QTimer::singleShot(0, [&loopTurned] { loopTurned = true; });
        EXPECT_TRUE(processEventsUntil([&loopTurned] { return loopTurned; }));
        ASSERT_TRUE(processEventsUntil([&client] { return client->unsentCount() == 0; }));

        const QStringList warnings = records_.at(ks::LogLevel::warning);
        ASSERT_EQ(warnings.size(), 1) << warnings.join(u'\n').toStdString();
        EXPECT_TRUE(warnings.front().startsWith(QStringLiteral("WARNING Crash report not sent: ")));
        EXPECT_EQ(records_.at(ks::LogLevel::severe).size(), 3);
        EXPECT_FALSE(records_.anyContains(EnvelopeReceiver::kPublicKey));
    }
}

} // namespace
