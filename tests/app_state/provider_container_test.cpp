/*
 * Tests the provider container with StateNotifier sources and derived providers that call
 * ref.watch inside their builders. Reading builds a holder; a keptForRun holder stays for the
 * container's life, while a releasedWhenUnwatched holder is kept only while a listen subscription
 * or a watching derived holder needs it. Derived holders are rebuilt lazily after a source
 * changes, drop sources their last build stopped watching, and release sources nobody else
 * watches. Builder failures, self-dependency and null results reach the reader as exceptions and
 * leave nothing held.
 */
#include "ks_tidewell_app/src/utils/providers/provider_container.h"
#include "ks_tidewell_app/src/utils/providers/state_notifier.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using tidewell::Provider;
using tidewell::ProviderContainer;
using tidewell::ProviderLifetime;
using tidewell::ProviderRef;
using tidewell::StateNotifier;

using Numbers = StateNotifier<std::vector<int>>;
using Flag = StateNotifier<bool>;

struct Counts {
    int total = 0;
    int shown = 0;
};

// Counts builds of numbersProvider; it is shared by all tests, so a test that checks it resets it
// first.
int builds = 0;

const Provider<Numbers> numbersProvider{QStringLiteral("numbersProvider"), ProviderLifetime::releasedWhenUnwatched,
                                        [](ProviderRef &) {
                                            ++builds;
                                            return std::make_shared<Numbers>(std::vector<int>{});
                                        }};
const Provider<Flag> hideOddProvider{QStringLiteral("hideOddProvider"), ProviderLifetime::releasedWhenUnwatched,
                                     [](ProviderRef &) { return std::make_shared<Flag>(false); }};
const Provider<Numbers> keptNumbersProvider{
    QStringLiteral("keptNumbersProvider"), ProviderLifetime::keptForRun,
    [](ProviderRef &) { return std::make_shared<Numbers>(std::vector<int>{}); }};

// Derived: the numbers that pass the filter.
const Provider<const std::vector<int>> shownProvider{
    QStringLiteral("shownProvider"), ProviderLifetime::releasedWhenUnwatched, [](ProviderRef &ref) {
        // Watching both sources makes this holder rebuild when either changes; with {1, 2, 3, 4}
        // and hideOdd on it gives {2, 4}.
        const bool hideOdd = ref.watch(hideOddProvider)->state();
        std::vector<int> shown;
        for (const int number : ref.watch(numbersProvider)->state()) {
            if (!hideOdd || number % 2 == 0) {
                shown.push_back(number);
            }
        }
        return std::make_shared<const std::vector<int>>(std::move(shown));
    }};

// Derived from a source and from another derived value that shares the source.
const Provider<const Counts> countsProvider{QStringLiteral("countsProvider"), ProviderLifetime::releasedWhenUnwatched,
                                            [](ProviderRef &ref) {
                                                // numbersProvider is reached twice, directly and
                                                // through shownProvider, so a change to it must not
                                                // give a Counts made from an old shown list and a
                                                // new total.
                                                const int total = int(ref.watch(numbersProvider)->state().size());
                                                const int shown = int(ref.watch(shownProvider)->size());
                                                return std::make_shared<const Counts>(Counts{total, shown});
                                            }};

// Watches the filter only while it is on.
const Provider<const int> switchingProvider{
    QStringLiteral("switchingProvider"), ProviderLifetime::releasedWhenUnwatched, [](ProviderRef &ref) {
        // Once the filter is on this build returns before watching numbersProvider, so numbers is
        // no longer one of its dependencies.
        if (ref.watch(hideOddProvider)->state()) {
            return std::make_shared<const int>(-1);
        }
        return std::make_shared<const int>(int(ref.watch(numbersProvider)->state().size()));
    }};

extern const Provider<const int> loopProvider;
// Its builder watches itself; a read is expected to throw ks::StateError instead of recursing.
const Provider<const int> loopProvider{QStringLiteral("loopProvider"), ProviderLifetime::releasedWhenUnwatched,
                                       [](ProviderRef &ref) { return ref.watch(loopProvider); }};
const Provider<const int> failingProvider{QStringLiteral("failingProvider"), ProviderLifetime::releasedWhenUnwatched,
                                          [](ProviderRef &ref) -> std::shared_ptr<const int> {
                                              // Watched before the throw, so a failed build must
                                              // still release the dependency it had picked up.
                                              ref.watch(numbersProvider);
                                              throw ks::Exception(QStringLiteral("cannot make it"));
                                          }};
// Gives an empty pointer, which a read is expected to reject with ks::StateError.
const Provider<const int> nullProvider{QStringLiteral("nullProvider"), ProviderLifetime::keptForRun,
                                       [](ProviderRef &) { return std::shared_ptr<const int>(); }};

TEST(ProviderContainer, KeptHolderIsMadeOnFirstReadAndStaysTheSame) {
    ProviderContainer container;
    EXPECT_FALSE(container.holds(keptNumbersProvider));
    const auto first = container.read(keptNumbersProvider);
    first->setState({7});
    EXPECT_TRUE(container.holds(keptNumbersProvider));
    EXPECT_EQ(container.read(keptNumbersProvider), first);
    EXPECT_EQ(container.read(keptNumbersProvider)->state(), std::vector<int>{7});
}

TEST(ProviderContainer, UnwatchedReleasedHolderGivesAFreshInstanceToEachRead) {
    ProviderContainer container;
    const auto first = container.read(numbersProvider);
    first->setState({1, 2});
    // With nobody watching, the first instance was not kept, so this read builds anew with the
    // empty start state.
    const auto second = container.read(numbersProvider);
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->state().empty());
    EXPECT_FALSE(container.holds(numbersProvider));
}

TEST(ProviderContainer, WatchedHolderIsSharedAndReleasedWhenTheLastWatcherGoes) {
    ProviderContainer container;
    int changes = 0;
    std::vector<int> seen;
    ks::Subscription table = container.listen(numbersProvider, [&] {
        ++changes;
        seen = container.read(numbersProvider)->state();
    });
    ks::Subscription header = container.listen(numbersProvider, [] {});
    const auto instance = container.read(numbersProvider);
    EXPECT_EQ(container.read(numbersProvider), instance);

    instance->setState({4, 5});
    // One setState tells each listener once; only table counts.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(seen, (std::vector<int>{4, 5}));

    table.cancel();
    // header still listens, so the holder stays until it too cancels.
    EXPECT_TRUE(container.holds(numbersProvider));
    header.cancel();
    EXPECT_FALSE(container.holds(numbersProvider));
    // After the release a read builds a new instance, so the earlier {4, 5} is gone.
    EXPECT_TRUE(container.read(numbersProvider)->state().empty());
}

TEST(ProviderContainer, DerivedValueFollowsItsSourcesAndKeepsThemAlive) {
    ProviderContainer container;
    const ks::Subscription watching = container.listen(shownProvider, [] {});
    EXPECT_TRUE(container.holds(numbersProvider));
    EXPECT_TRUE(container.holds(hideOddProvider));

    container.read(numbersProvider)->setState({1, 2, 3, 4});
    EXPECT_EQ(*container.read(shownProvider), (std::vector<int>{1, 2, 3, 4}));
    container.read(hideOddProvider)->setState(true);
    EXPECT_EQ(*container.read(shownProvider), (std::vector<int>{2, 4}));
}

TEST(ProviderContainer, ReleasingADerivedValueReleasesSourcesNobodyElseWatches) {
    ProviderContainer container;
    const ks::Subscription numbers = container.listen(numbersProvider, [] {});
    ks::Subscription counts = container.listen(countsProvider, [] {});
    EXPECT_TRUE(container.holds(shownProvider));
    // Cancelling counts releases shownProvider and hideOddProvider, which only it watched, while
    // numbersProvider stays for its own subscription.
    counts.cancel();
    EXPECT_FALSE(container.holds(countsProvider));
    EXPECT_FALSE(container.holds(shownProvider));
    EXPECT_FALSE(container.holds(hideOddProvider));
    EXPECT_TRUE(container.holds(numbersProvider));
}

TEST(ProviderContainer, WatchersNeverSeeADerivedValueMadeFromOldAndNewSources) {
    ProviderContainer container;
    std::vector<std::pair<int, int>> seen;
    const ks::Subscription watching = container.listen(countsProvider, [&] {
        const auto counts = container.read(countsProvider);
        seen.emplace_back(counts->total, counts->shown);
    });
    // A watcher of the derived value in the middle, which also reads the last one.
    const ks::Subscription shown = container.listen(shownProvider, [&] {
        const auto counts = container.read(countsProvider);
        seen.emplace_back(counts->total, counts->shown);
    });

    // Both listeners run once for this change, and each reads counts that already reflect the new
    // numbers: total 3 and, with the filter off, shown 3.
    container.read(numbersProvider)->setState({1, 2, 3});
    for (const auto &[total, shownCount] : seen) {
        EXPECT_EQ(total, 3);
        EXPECT_EQ(shownCount, 3);
    }
    EXPECT_EQ(seen.size(), 2u);
}

TEST(ProviderContainer, DerivedValueIsMadeAgainOnlyWhenReadAfterAChange) {
    ProviderContainer container;
    const ks::Subscription numbers = container.listen(numbersProvider, [] {});
    int made = 0;
    const Provider<const int> sizeProvider{
        QStringLiteral("sizeProvider"), ProviderLifetime::releasedWhenUnwatched, [&made](ProviderRef &ref) {
            ++made;
            return std::make_shared<const int>(int(ref.watch(numbersProvider)->state().size()));
        }};
    {
        // The block ends this subscription before the local sizeProvider goes out of scope.
        const ks::Subscription size = container.listen(sizeProvider, [] {});
        container.read(numbersProvider)->setState({1});
        container.read(numbersProvider)->setState({1, 2});
        // Two changes without a read do not rebuild the size: only the first build has run.
        EXPECT_EQ(made, 1);
        EXPECT_EQ(*container.read(sizeProvider), 2);
        // The read after the changes rebuilds once, giving size 2.
        EXPECT_EQ(made, 2);
    }
}

TEST(ProviderContainer, DependenciesFollowTheLastBuild) {
    ProviderContainer container;
    const ks::Subscription hide = container.listen(hideOddProvider, [] {});
    const ks::Subscription watching = container.listen(switchingProvider, [] {});
    EXPECT_TRUE(container.holds(numbersProvider));

    container.read(hideOddProvider)->setState(true);
    // The rebuild took the early return, so numbersProvider, watched only by the previous build,
    // is released.
    EXPECT_EQ(*container.read(switchingProvider), -1);
    EXPECT_FALSE(container.holds(numbersProvider));
}

TEST(ProviderContainer, BuildFailuresReachTheReaderAndLeaveNothingBehind) {
    ProviderContainer container;
    EXPECT_THROW(container.read(failingProvider), ks::Exception);
    // A failed build leaves neither its own holder nor the source it had watched.
    EXPECT_FALSE(container.holds(failingProvider));
    EXPECT_FALSE(container.holds(numbersProvider));
    EXPECT_THROW(container.read(loopProvider), ks::StateError);
    EXPECT_FALSE(container.holds(loopProvider));
    EXPECT_THROW(container.read(nullProvider), ks::StateError);
}

TEST(ProviderContainer, AWatcherMayStopListeningWhileItIsTold) {
    ProviderContainer container;
    builds = 0;
    ks::Subscription once;
    // The callback cancels its own subscription during notification; the container then releases
    // the holder without building it again, so builds stays 1.
    once = container.listen(numbersProvider, [&] { once.cancel(); });
    container.read(numbersProvider)->setState({1});
    EXPECT_FALSE(container.holds(numbersProvider));
    EXPECT_EQ(builds, 1);
}

TEST(ProviderContainer, SubscriptionsMayOutliveTheContainer) {
    ks::Subscription watching;
    {
        ProviderContainer container;
        watching = container.listen(numbersProvider, [] {});
    }
    // Cancelling after the container is gone must be harmless.
    watching.cancel();
}

} // namespace
