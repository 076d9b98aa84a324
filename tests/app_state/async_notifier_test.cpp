/*
 * Tests AsyncNotifier's guard and the AsyncValue it keeps: a guarded task sets the state to
 * loading, then to data, idle or error by how the work ends. Fetcher's work waits on a completer
 * the test finishes; Action's work throws or returns at once. One test reads a Fetcher through a
 * container without watching it, to check that started work outlives the container's hold.
 */
#include "ks_tidewell_app/src/utils/providers/async_notifier.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/completer.h"
#include "ks_firmware_loader/src/async/exceptions.h"

#include "run_until_done.h"

#include <gtest/gtest.h>

namespace {

using tidewell::AsyncNotifier;
using tidewell::AsyncValue;

// A controller whose action waits for the test to finish it.
class Fetcher : public AsyncNotifier<int> {
public:
    QCoro::Task<> fetch() {
        // The init-capture copies the completer when fetch starts, so a completer put into gate
        // after that is not the one this work awaits.
        auto work = [gate = gate]() -> QCoro::Task<int> { co_return co_await gate; };
        co_await guard(work);
    }

    ks::Completer<int> gate;
};

class Action : public AsyncNotifier<> {
public:
    QCoro::Task<> run(bool fail) {
        auto work = [fail]() -> QCoro::Task<> {
            if (fail) {
                throw ks::Exception(QStringLiteral("Port busy"));
            }
            co_return;
        };
        co_await guard(work);
    }
};

const tidewell::Provider<Fetcher> fetcherProvider{QStringLiteral("fetcherProvider"),
                                                  tidewell::ProviderLifetime::releasedWhenUnwatched,
                                                  [](tidewell::ProviderRef &) { return std::make_shared<Fetcher>(); }};

TEST(AsyncNotifier, LoadingKeepsTheLastDataUntilTheNewDataArrives) {
    const auto fetcher = std::make_shared<Fetcher>();
    EXPECT_TRUE(fetcher->state().isIdle());

    // Completing before fetch means the work finds its value ready and the state goes straight to
    // data 5.
    fetcher->gate.complete(5);
    testing_support::runUntilDone(fetcher->fetch());
    EXPECT_TRUE(fetcher->state().hasData());
    EXPECT_EQ(fetcher->state().value(), 5);

    fetcher->gate = ks::Completer<int>();
    auto second = fetcher->fetch();
    // The second fetch awaits the fresh, unfinished completer, so it stays loading, and the state
    // keeps the old value 5 until 6 arrives.
    EXPECT_TRUE(fetcher->state().isLoading());
    EXPECT_EQ(fetcher->state().value(), 5);
    fetcher->gate.complete(6);
    testing_support::runUntilDone(std::move(second));
    EXPECT_EQ(fetcher->state().value(), 6);
}

TEST(AsyncNotifier, AFailureBecomesTheErrorStateAndTheNextRunStartsAfresh) {
    const auto action = std::make_shared<Action>();
    testing_support::runUntilDone(action->run(true));
    EXPECT_TRUE(action->state().hasError());
    EXPECT_EQ(action->state().errorText(), QStringLiteral("Exception: Port busy"));

    // A successful run after an error clears the error text rather than keeping it.
    testing_support::runUntilDone(action->run(false));
    EXPECT_TRUE(action->state().isIdle());
    EXPECT_TRUE(action->state().errorText().isEmpty());
}

TEST(AsyncNotifier, WorkStartedThroughAReleasedHolderRunsToItsEnd) {
    tidewell::ProviderContainer container;
    std::weak_ptr<Fetcher> released;
    QCoro::Task<> running;
    {
        const auto fetcher = container.read(fetcherProvider);
        released = fetcher;
        running = fetcher->fetch();
    }
    // Read without a watcher, the releasedWhenUnwatched holder is not kept by the container; the
    // started task keeps the Fetcher alive, so the weak pointer still locks.
    ASSERT_FALSE(container.holds(fetcherProvider));
    const auto fetcher = released.lock();
    ASSERT_TRUE(fetcher);
    fetcher->gate.complete(9);
    testing_support::runUntilDone(std::move(running));
    EXPECT_EQ(fetcher->state().value(), 9);
}

TEST(AsyncValue, ErrorAndIdleCarryNoData) {
    EXPECT_FALSE(AsyncValue<int>::idle().value().has_value());
    const auto failed =
        AsyncValue<int>::error(std::make_exception_ptr(ks::TextError(QStringLiteral("Scanning Error"))));
    EXPECT_FALSE(failed.value().has_value());
    // A ks::TextError gives its bare text, while the ks::Exception in the test above gives an
    // "Exception: " prefix.
    EXPECT_EQ(failed.errorText(), QStringLiteral("Scanning Error"));
    EXPECT_EQ(failed.toLoading().kind(), AsyncValue<int>::Kind::loading);
    EXPECT_FALSE(failed.toLoading().value().has_value());
}

} // namespace
