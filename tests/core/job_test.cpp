/*
 * Tests Job, a cancellable coroutine body that publishes events to a stream, and EventRelay, which
 * forwards that stream as Qt signals. A job is built from a body that takes a JobContext, runs
 * only after start, and reports its outcome through finished() and through the stream's error and
 * close callbacks. Cancelling, dropping a handle that was not detached, or an exception thrown by
 * the body each end the job. A canceller can still be used after its job has gone.
 */
#include "ks_firmware_loader/src/async/event_relay.h"
#include "ks_firmware_loader/src/async/job.h"
#include "ks_firmware_loader/src/async/sleep.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "run_until_done.h"
#include "wait_until.h"

using namespace std::chrono_literals;
using testing_support::runUntilDone;

namespace {

using CountJob = ks::Job<int>;

// Records what a stream listener receives; the subscription is a member, so it lives as long as
// the record.
struct Seen {
    std::vector<int> events;
    QStringList errors;
    bool closed = false;
    ks::Subscription subscription;

    void listenTo(CountJob &job) {
        subscription = job.events().listen([this](const int &event) { events.push_back(event); },
                                           [this](const std::exception_ptr &error) {
                                               errors.append(ks::errorText(error));
                                           },
                                           [this] { closed = true; });
    }
};

// Publishes 0, 1, 2, ... every 5 ms until it has published `count` or is cancelled. It owns its
// record of how it ended, so the test can read it after the job is gone.
struct Counter {
    int count = 3;
    std::shared_ptr<QString> ending = std::make_shared<QString>();

    CountJob job() const {
        // The lambda captures copies of count and of the shared ending, so the body never refers
        // to the Counter itself.
        return CountJob([count = count, ending = ending](ks::JobContext<int> context) -> QCoro::Task<> {
            try {
                for (int i = 0; i < count; ++i) {
                    context.publish(i);
                    // Sleeping with the job's token is where cancellation takes effect, by
                    // throwing CancelledException.
                    co_await ks::sleepFor(5ms, context.token());
                }
                *ending = QStringLiteral("finished");
            } catch (const ks::CancelledException &) {
                *ending = QStringLiteral("cancelled");
                // Rethrowing keeps the cancellation as the job's outcome, which finished() then
                // reports.
                throw;
            }
        });
    }
};

TEST(Job, ASubscriberBeforeTheStartSeesTheFirstEventAndTheEnd) {
    CountJob job = Counter().job();
    Seen seen;
    seen.listenTo(job);
    // Listening before start ensures the first event, 0, is not missed.
    job.start();
    runUntilDone(job.finished());
    EXPECT_EQ(seen.events, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(seen.errors.isEmpty());
    EXPECT_TRUE(seen.closed);
}

TEST(Job, CancelCompletesOnlyOnceTheBodyHasStopped) {
    Counter counter{1000};
    CountJob job = counter.job();
    Seen seen;
    seen.listenTo(job);
    job.start();
    // Waiting 12 ms, with a 5 ms step, lets only a few events out before the cancel.
    runUntilDone(ks::sleepFor(12ms, ks::CancelToken()));
    runUntilDone(job.cancel());
    // cancel() completes only after the body's catch block has run, so the ending is already set.
    EXPECT_EQ(*counter.ending, QStringLiteral("cancelled"));
    EXPECT_LT(seen.events.size(), 10u);
    // Cancellation reaches listeners as an error carrying the CancelledException text, and then
    // the stream closes.
    EXPECT_EQ(seen.errors, QStringList{QStringLiteral("Exception: Cancelled")});
    EXPECT_TRUE(seen.closed);
    EXPECT_THROW(runUntilDone(job.finished()), ks::CancelledException);
}

TEST(Job, DroppingTheHandleStopsTheJobUnlessItWasDetached) {
    Counter stopped{1000};
    Counter detached{4};
    {
        CountJob dropped = stopped.job();
        dropped.start();
        CountJob kept = detached.job();
        kept.detach();
        kept.start();
    }
    // The dropped job is cancelled although nobody cancelled it explicitly; the detached one runs
    // all four steps to the end.
    EXPECT_TRUE(
        testing_support::waitUntil([&] { return !stopped.ending->isEmpty() && !detached.ending->isEmpty(); }, 30000ms));
    EXPECT_EQ(*stopped.ending, QStringLiteral("cancelled"));
    EXPECT_EQ(*detached.ending, QStringLiteral("finished"));
}

TEST(Job, AFailingBodyEndsTheStreamWithItsErrorAndFailsFinished) {
    CountJob job([](ks::JobContext<int> context) -> QCoro::Task<> {
        context.publish(7);
        co_await ks::sleepFor(1ms, context.token());
        throw ks::Exception(QStringLiteral("broken"));
    });
    Seen seen;
    seen.listenTo(job);
    job.start();
    EXPECT_THROW(runUntilDone(job.finished()), ks::Exception);
    EXPECT_EQ(seen.events, std::vector<int>{7});
    EXPECT_EQ(seen.errors, QStringList{QStringLiteral("Exception: broken")});
    EXPECT_TRUE(seen.closed);
}

TEST(Job, ACancellerOutlivesItsJobAndAStartIsOnlyOnce) {
    ks::JobCanceller canceller;
    {
        CountJob job = Counter{1}.job();
        canceller = job.canceller();
        job.start();
        // A second start throws StateError.
        EXPECT_THROW(job.start(), ks::StateError);
        runUntilDone(job.finished());
    }
    // Cancelling after the job finished and its handle was destroyed still completes within 100
    // ms, and so does a default-constructed canceller.
    runUntilDone(canceller.cancel(), 100ms);
    runUntilDone(ks::JobCanceller().cancel(), 100ms);
}

TEST(EventRelay, ReEmitsEventsErrorsAndTheEndAsSignals) {
    CountJob job([](ks::JobContext<int> context) -> QCoro::Task<> {
        context.publish(4);
        context.publish(5);
        co_await ks::sleepFor(1ms, context.token());
        throw ks::Exception(QStringLiteral("late"));
    });
    // The mapping multiplies each event by 10, hence 40 and 50 below.
    ks::EventRelay relay(job.events(), [](const int &event) { return QVariant(event * 10); });
    QSignalSpy events(&relay, &ks::EventRelay::event);
    QSignalSpy failures(&relay, &ks::EventRelay::failed);
    QSignalSpy ends(&relay, &ks::EventRelay::ended);
    job.start();
    EXPECT_THROW(runUntilDone(job.finished()), ks::Exception);
    ASSERT_EQ(events.count(), 2);
    EXPECT_EQ(events.at(0).at(0).toInt(), 40);
    EXPECT_EQ(events.at(1).at(0).toInt(), 50);
    ASSERT_EQ(failures.count(), 1);
    EXPECT_EQ(failures.at(0).at(0).toString(), QStringLiteral("Exception: late"));
    EXPECT_EQ(ends.count(), 1);
}

} // namespace
