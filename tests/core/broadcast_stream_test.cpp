/*
 * Tests the broadcast stream's delivery rules and the waits built on it. A listener gets only
 * events added while it is subscribed; cancelling or destroying its subscription stops deliveries;
 * errors and the end reach every listener, and a closed stream refuses new events and ends any new
 * listener at once. Delivery holds up when a listener cancels another, closes the stream or
 * destroys it mid-event. firstWhere and nextEvent take one matching event added after the call,
 * fail with a timeout carrying the given message, and pass a stream error or the end on as an
 * exception.
 */
#include "ks_firmware_loader/src/async/broadcast_stream.h"
#include "ks_firmware_loader/src/async/stream_wait.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include "run_until_done.h"

using namespace std::chrono_literals;

using testing_support::runUntilDone;

namespace {

// Counts what each of the three callbacks receives, so a test can compare values, errors and ends
// per listener.
struct Recorder {
    std::vector<int> values;
    int errors = 0;
    int done = 0;

    ks::Subscription listenTo(ks::BroadcastStream<int> &stream) {
        return stream.listen([this](const int &value) { values.push_back(value); },
                             [this](const std::exception_ptr &) { ++errors; }, [this] { ++done; });
    }
};

TEST(BroadcastStream, EachListenerSeesOnlyWhatArrivesWhileItListens) {
    ks::BroadcastStream<int> stream;
    Recorder early;
    Recorder late;
    auto earlySubscription = early.listenTo(stream);
    stream.add(1);
    auto lateSubscription = late.listenTo(stream);
    stream.add(2);
    earlySubscription.cancel();
    stream.add(3);

    EXPECT_EQ(early.values, (std::vector<int>{1, 2}));
    EXPECT_EQ(late.values, (std::vector<int>{2, 3}));
}

TEST(BroadcastStream, DestroyingTheSubscriptionStopsDeliveries) {
    ks::BroadcastStream<int> stream;
    Recorder recorder;
    {
        auto subscription = recorder.listenTo(stream);
        stream.add(1);
    }
    stream.add(2);
    EXPECT_EQ(recorder.values, std::vector<int>{1});
    // Leaving the scope destroyed the subscription, which removed its listener from the stream.
    EXPECT_FALSE(stream.hasListener());
}

TEST(BroadcastStream, ErrorsAndDoneReachEveryListener) {
    ks::BroadcastStream<int> stream;
    Recorder first;
    Recorder second;
    auto a = first.listenTo(stream);
    auto b = second.listenTo(stream);
    stream.addError(std::make_exception_ptr(ks::Exception(QStringLiteral("broken"))));
    stream.close();

    EXPECT_EQ(first.errors, 1);
    EXPECT_EQ(second.errors, 1);
    EXPECT_EQ(first.done, 1);
    EXPECT_EQ(second.done, 1);
    // Once closed, the stream throws StateError on any further add.
    EXPECT_THROW(stream.add(1), ks::StateError);

    Recorder afterClose;
    auto c = afterClose.listenTo(stream);
    // A listener joining a closed stream is told it is done at once, with no values.
    EXPECT_EQ(afterClose.done, 1);
}

TEST(BroadcastStream, AListenerMayCancelAnotherDuringDelivery) {
    ks::BroadcastStream<int> stream;
    Recorder second;
    ks::Subscription secondSubscription;
    // This listener was added before the second, so it runs first and cancels the second before
    // the event reaches it.
    auto first = stream.listen([&](const int &) { secondSubscription.cancel(); });
    secondSubscription = second.listenTo(stream);
    stream.add(1);
    EXPECT_TRUE(second.values.empty());
}

TEST(BroadcastStream, AListenerMayDestroyTheStreamDuringDelivery) {
    auto stream = std::make_unique<ks::BroadcastStream<int>>();
    int calls = 0;
    auto subscription = stream->listen([&](const int &) {
        ++calls;
        // The stream is destroyed from inside its own delivery; the test passes only if the event
        // still completes without touching the freed stream's listeners.
        stream.reset();
    });
    auto other = stream->listen([&](const int &) { ++calls; });
    stream->add(1);
    // The event under way still reaches every listener that was there when it started.
    EXPECT_EQ(calls, 2);
}

TEST(BroadcastStream, AnEventReachesEveryListenerBeforeACloseThatAListenerMakes) {
    // Whether the listener that closes keeps the stream alive or drops it while it is called.
    for (const bool dropped : {false, true}) {
        auto stream = std::make_unique<ks::BroadcastStream<int>>();
        std::vector<QString> seen;
        auto closer = stream->listen([](const int &) {},
                                     [&](const std::exception_ptr &) {
                                         seen.push_back(QStringLiteral("closer: error"));
                                         stream->close();
                                         if (dropped) {
                                             stream.reset();
                                         }
                                     },
                                     [&] { seen.push_back(QStringLiteral("closer: done")); });
        auto later = stream->listen([](const int &) {}, [&](const std::exception_ptr &) {
            seen.push_back(QStringLiteral("later: error"));
        }, [&] { seen.push_back(QStringLiteral("later: done")); });
        stream->addError(std::make_exception_ptr(ks::Exception(QStringLiteral("unplugged"))));
        // Although closer closes the stream inside its error callback, the error reaches both
        // listeners before either is told it is done.
        EXPECT_EQ(seen, (std::vector<QString>{"closer: error", "later: error", "closer: done", "later: done"}))
            << "dropped: " << dropped;
    }
}

TEST(BroadcastStream, AStreamClosedDuringDeliveryTakesNoMoreEventsOrListeners) {
    ks::BroadcastStream<int> stream;
    Recorder later;
    bool addRefused = false;
    auto closer = stream.listen([&](const int &) {
        // Closing here makes the add below throw at once, yet the event under way still reaches
        // the later listener, which is then told it is done.
        stream.close();
        try {
            stream.add(2);
        } catch (const ks::StateError &) {
            addRefused = true;
        }
    });
    auto laterSubscription = later.listenTo(stream);
    stream.add(1);
    EXPECT_TRUE(addRefused);
    EXPECT_TRUE(stream.isClosed());
    EXPECT_EQ(later.values, std::vector<int>{1});
    EXPECT_EQ(later.done, 1);
    Recorder afterClose;
    auto c = afterClose.listenTo(stream);
    EXPECT_EQ(afterClose.done, 1);
}

TEST(FirstWhere, TakesTheFirstMatchingEventAfterTheCall) {
    ks::BroadcastStream<int> stream;
    stream.add(0);
    auto waiting = ks::firstWhere(
        stream, [](int value) { return value % 2 == 1; }, 1s, QStringLiteral("none"));
    QTimer::singleShot(0, [&] {
        stream.add(2);
        stream.add(3);
        stream.add(5);
    });
    // Running the loop fires the single shot after the wait is listening, so its three adds are
    // all seen.
    EXPECT_EQ(runUntilDone(std::move(waiting)), 3);
    EXPECT_FALSE(stream.hasListener());
}

TEST(FirstWhere, FailsWithTimeoutAtTheDeadline) {
    ks::BroadcastStream<int> stream;
    QElapsedTimer clock;
    clock.start();
    try {
        runUntilDone(ks::nextEvent(stream, 50ms, QStringLiteral("10.0.0.7")));
        FAIL() << "no timeout";
    } catch (const ks::TimeoutException &timeout) {
        EXPECT_EQ(timeout.message(), QStringLiteral("10.0.0.7"));
    }
    // 49 rather than 50 allows for millisecond rounding of the elapsed clock.
    EXPECT_GE(clock.elapsed(), 49);
    // The wait removes its listener on a timeout as well as on a match.
    EXPECT_FALSE(stream.hasListener());
}

TEST(FirstWhere, PassesOnTheStreamErrorAndTheEnd) {
    ks::BroadcastStream<int> failing;
    auto errorWait = ks::nextEvent(failing, 1s, QString());
    failing.addError(std::make_exception_ptr(ks::KSDeviceException(QStringLiteral("bad"))));
    // The stream's error keeps its own type through the wait instead of becoming a general
    // exception.
    EXPECT_THROW(runUntilDone(std::move(errorWait)), ks::KSDeviceException);

    ks::BroadcastStream<int> ending;
    auto endWait = ks::nextEvent(ending, 1s, QString());
    ending.close();
    // An end with no event is turned into StateError.
    EXPECT_THROW(runUntilDone(std::move(endWait)), ks::StateError);
}

} // namespace
