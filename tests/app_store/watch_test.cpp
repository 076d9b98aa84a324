/*
 * Tests how a query's watch reports changes to a box. The first call comes through the event loop
 * after watch returns, and later calls follow each commit that changes that box, including commits
 * from another holder, which are seen by polling. Cancelling a subscription before its first call
 * drops it. A watcher that throws is logged, and the commit still stands. The last test pins the
 * default store timings.
 */
#include "store_fixture.h"

#include "log_capture.h"

namespace {

using store_test::StoreFixture;
using tidewell::DeviceDB;
using tidewell::SchoolDB;

using StoreWatch = StoreFixture;

std::shared_ptr<SchoolDB> school(const QString &name) {
    auto record = std::make_shared<SchoolDB>();
    record->name = name;
    return record;
}

TEST_F(StoreWatch, YieldsOnceAtOnceThenAfterEachCommitOfItsBox) {
    auto query = objectBox->schoolBox.query();
    std::vector<std::size_t> seen;
    // Each call records how many schools the query finds at that moment.
    const ks::Subscription watching = query.watch([&] { seen.push_back(query.find().size()); });
    // watch returns before calling the watcher; the first call needs the event loop, which
    // waitUntil runs.
    EXPECT_TRUE(seen.empty());
    ASSERT_TRUE(testing_support::waitUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen, std::vector<std::size_t>{0});

    await(objectBox->schoolBox.put(school(QStringLiteral("North"))));
    // The new count is seen as soon as the put completes, with no extra wait.
    EXPECT_EQ(seen, (std::vector<std::size_t>{0, 1}));

    // Neither another box nor a removal that found nothing is a change of the schools.
    auto device = std::make_shared<DeviceDB>();
    await(objectBox->deviceBox.put(device));
    await(objectBox->schoolBox.remove(99));
    EXPECT_EQ(seen.size(), 2u);

    // The school put above got id 1, so this removal finds it and the count drops to 0.
    await(objectBox->schoolBox.remove(1));
    EXPECT_EQ(seen, (std::vector<std::size_t>{0, 1, 0}));
}

TEST_F(StoreWatch, SeesACommitOfAnotherWriter) {
    auto query = objectBox->schoolBox.query();
    std::vector<QString> names;
    const ks::Subscription watching = query.watch([&] {
        const auto all = query.find();
        names.push_back(all.empty() ? QString() : all.back()->name);
    });
    ASSERT_TRUE(testing_support::waitUntil([&] { return names.size() == 1; }));

    {
        // A second holder on the same folder acts as another writer; leaving the block closes it
        // before the wait.
        const std::shared_ptr<tidewell::ObjectBox> otherWriter = openHolder();
        await(otherWriter->schoolBox.put(school(QStringLiteral("From elsewhere"))));
    }
    ASSERT_TRUE(testing_support::waitUntil([&] { return names.size() == 2; }));
    EXPECT_EQ(names.back(), QStringLiteral("From elsewhere"));

    // Waits five poll intervals, 50 ms with the fixture's 10 ms, to check that the commit is
    // reported only once.
    QTest::qWait(int(store_test::kPollInterval.count()) * 5);
    EXPECT_EQ(names.size(), 2u);
}

TEST_F(StoreWatch, EndingTheSubscriptionBeforeTheFirstYieldDropsIt) {
    auto query = objectBox->schoolBox.query();
    int calls = 0;
    ks::Subscription watching = query.watch([&] { ++calls; });
    watching.cancel();
    await(objectBox->schoolBox.put(school(QStringLiteral("North"))));
    // Gives any queued first call the chance to run.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

TEST_F(StoreWatch, AFailingWatcherIsLoggedAndTheCommitStands) {
    testing_support::LogCapture log(QStringLiteral("store_watch_test"));
    tidewell::ObjectBoxOptions options;
    options.documentsFolder = documents.path();
    options.store = store_test::fastOptions();
    options.store.logger = &log.logger();
    // Opened here rather than through the fixture, so that the store's logger is the capture.
    const auto holder = testing_support::runUntilDone(tidewell::ObjectBox::create(std::move(options)));
    auto query = holder->schoolBox.query();
    int calls = 0;
    const ks::Subscription watching = query.watch([&] {
        ++calls;
        throw ks::Exception(QStringLiteral("watcher broke"));
    });
    ASSERT_TRUE(testing_support::waitUntil([&] { return calls == 1; }));

    const auto stored = school(QStringLiteral("North"));
    EXPECT_EQ(await(holder->schoolBox.put(stored)), 1);
    EXPECT_EQ(stored->schoolId, 1);
    // There are two calls, one on watch and one after the put; each throws, and each logs the same
    // warning line.
    EXPECT_EQ(calls, 2);
    const QString line = QStringLiteral("WARNING A store watcher failed: Exception: watcher broke");
    EXPECT_EQ(log.lines, (QStringList{line, line}));
}

TEST(StoreOptions, DefaultTimings) {
    const tidewell::StoreOptions options;
    EXPECT_EQ(options.busyTimeout, std::chrono::milliseconds(5000));
    EXPECT_EQ(options.watchPollInterval, std::chrono::milliseconds(200));
}

} // namespace
