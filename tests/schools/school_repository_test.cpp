/*
 * Exercises the schools repository against a real ObjectBox store in a temporary folder, reached
 * through a provider container that also holds the device list filter. Each test writes through
 * the repository and then reads records straight from the store's schoolBox or deviceBox to see
 * what was saved. The stream tests poll with waitUntil, because lists reach listeners
 * asynchronously. They also check how listening rewrites the hideSchoolId entry of the filter.
 */
#include "ks_tidewell_app/src/features/database/data/object_box.h"
#include "ks_tidewell_app/src/features/database/domain/device_db.h"
#include "ks_tidewell_app/src/features/database/domain/school_db.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list_filter.h"
#include "ks_tidewell_app/src/features/schools/data/school_repository.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "run_until_done.h"
#include "wait_until.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using tidewell::DeviceListFilterMap;
using tidewell::HiddenSchoolIds;
using tidewell::School;
using tidewell::SchoolPtr;
namespace keys = tidewell::DeviceListFilterKeys;

SchoolPtr newSchool(const QString &name, qint64 id = 0, bool visible = true) {
    return std::make_shared<School>(id, name, QHostAddress(QStringLiteral("10.1.0.1")),
                                    QHostAddress(QStringLiteral("10.1.0.254")), false, visible);
}

// SetUp runs in a set order. First the store is created, then it is installed globally with
// setObjectbox before any repository is read, and last the filter is watched so that
// filterChanges_ counts every later publication.
class SchoolRepositoryTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(documents_.isValid());
        tidewell::ObjectBoxOptions options;
        options.documentsFolder = documents_.path();
        // A short watch poll keeps the waits for stream updates brief.
        options.store.watchPollInterval = 10ms;
        store_ = testing_support::runUntilDone(tidewell::ObjectBox::create(std::move(options)));
        tidewell::setObjectbox(store_);
        // Counts each publication of the filter provider's state; tests compare it with exact
        // numbers or reset it.
        filterWatch_ = container_.listen(tidewell::deviceListFilterProvider, [this] { ++filterChanges_; });
    }

    // Clears the global store pointer so it does not outlive this fixture's store and temporary
    // folder.
    void TearDown() override { tidewell::setObjectbox(nullptr); }

    std::shared_ptr<tidewell::SchoolRepository> repo() { return container_.read(tidewell::schoolRepositoryProvider); }

    // Runs a coroutine to completion on this thread and returns its result.
    template <typename T>
    T await(QCoro::Task<T> task) {
        return testing_support::runUntilDone(std::move(task));
    }

    // Reads every stored record without going through the repository; the tests index the result
    // in insertion order.
    std::vector<std::shared_ptr<tidewell::SchoolDB>> stored() { return await(store_->schoolBox.getAll()); }

    const DeviceListFilterMap &filter() { return container_.read(tidewell::deviceListFilterProvider)->state(); }

    QTemporaryDir documents_;
    std::shared_ptr<tidewell::ObjectBox> store_;
    tidewell::ProviderContainer container_;
    ks::Subscription filterWatch_;
    int filterChanges_ = 0;
};

// The lists a listener received, and whether it saw an error.
struct Received {
    // One entry per call, in call order, and each entry is a full list of schools.
    std::vector<std::vector<SchoolPtr>> lists;
    bool failed = false;

    // The first callback records each list; the second only sets failed on an error.
    tidewell::SchoolsListener listener() {
        return {[this](const std::vector<SchoolPtr> &schools) { lists.push_back(schools); },
                [this](const std::exception_ptr &) { failed = true; }};
    }
};

TEST_F(SchoolRepositoryTest, AddAlwaysStoresANewSchoolAndUpdateReplacesById) {
    await(repo()->addSchool(*newSchool(QStringLiteral("North"))));
    await(repo()->addSchool(*newSchool(QStringLiteral("South"))));
    ASSERT_EQ(stored().size(), 2u);
    const qint64 northId = stored()[0]->schoolId;

    // An id that names a stored school still adds a second one.
    await(repo()->addSchool(*newSchool(QStringLiteral("North again"), northId)));
    // Replaces the record that has northId in place, and also stores devicesVisibleInList as
    // false.
    await(repo()->updateSchool(*newSchool(QStringLiteral("North renamed"), northId, false)));
    // Id 0 is a new record to the store.
    await(repo()->updateSchool(*newSchool(QStringLiteral("West"), 0)));

    std::vector<QString> names;
    for (const auto &record : stored()) {
        names.push_back(record->name);
    }
    // The rename keeps North's place in the order, while both the add with northId and the update
    // with id 0 append a new record.
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("North renamed"), QStringLiteral("South"),
                                           QStringLiteral("North again"), QStringLiteral("West")}));
    EXPECT_EQ(stored()[0]->schoolId, northId);
    EXPECT_FALSE(stored()[0]->devicesVisibleInList);
}

TEST_F(SchoolRepositoryTest, FetchGivesTheStoredSchoolsWithTheirRanges) {
    auto school = newSchool(QStringLiteral("North"));
    school->startAddress = QHostAddress(QStringLiteral("192.168.1.20"));
    school->endAddress = QHostAddress(QStringLiteral("255.255.255.255"));
    school->isSelected = true;
    await(repo()->addSchool(*school));

    const std::vector<SchoolPtr> schools = await(repo()->fetchSchools());
    ASSERT_EQ(schools.size(), 1u);
    EXPECT_EQ(schools[0]->id, stored()[0]->schoolId);
    EXPECT_EQ(schools[0]->name, QStringLiteral("North"));
    EXPECT_EQ(schools[0]->startAddress, QHostAddress(QStringLiteral("192.168.1.20")));
    EXPECT_EQ(schools[0]->endAddress, QHostAddress(QStringLiteral("255.255.255.255")));
    EXPECT_EQ(stored()[0]->startIP, 3232235796);
    EXPECT_EQ(stored()[0]->endIP, 4294967295);
    EXPECT_TRUE(schools[0]->isSelected);
    EXPECT_TRUE(schools[0]->devicesVisibleInList);
}

TEST_F(SchoolRepositoryTest, DeletingASchoolLeavesItsDevicesAndAMissingOneIsNoError) {
    await(repo()->addSchool(*newSchool(QStringLiteral("North"))));
    const std::shared_ptr<tidewell::SchoolDB> north = stored()[0];
    auto device = std::make_shared<tidewell::DeviceDB>();
    device->mac = QStringLiteral("00:1a:2b:3c:4d:5e");
    // The device points at the school twice: through its schoolRef field and through the school
    // relation.
    device->schoolRef = north->schoolId;
    device->school.setTarget(north);
    await(store_->deviceBox.put(device));

    await(repo()->updateSchool(*School::fromDB(*north)));
    // Updating the school does not cut the device's relation to it.
    EXPECT_EQ(await(store_->deviceBox.get(device->id))->school.targetId(), north->schoolId);

    const SchoolPtr school = School::fromDB(*north);
    await(repo()->deleteSchool(*school));
    // The second delete finds no record and must not throw.
    await(repo()->deleteSchool(*school));
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(await(store_->deviceBox.getAll()).size(), 1u);
}

TEST_F(SchoolRepositoryTest, TheListComesAtOnceAndAfterEveryCommitForEachListener) {
    await(repo()->addSchool(*newSchool(QStringLiteral("North"))));
    Received first;
    Received second;
    // Each listener gets its own subscription, and both must receive the current list before
    // anything changes.
    const ks::Subscription firstWatch = repo()->schoolsStream(first.listener());
    const ks::Subscription secondWatch = repo()->schoolsStream(second.listener());
    ASSERT_TRUE(testing_support::waitUntil([&] { return first.lists.size() == 1 && second.lists.size() == 1; }));
    ASSERT_EQ(first.lists[0].size(), 1u);
    EXPECT_EQ(first.lists[0][0]->name, QStringLiteral("North"));

    await(repo()->addSchool(*newSchool(QStringLiteral("South"))));
    // One commit brings exactly one more list to each listener.
    ASSERT_TRUE(testing_support::waitUntil([&] { return first.lists.size() == 2 && second.lists.size() == 2; }));
    EXPECT_EQ(first.lists[1].size(), 2u);
    EXPECT_FALSE(first.failed || second.failed);
}

TEST_F(SchoolRepositoryTest, ListeningAlignsTheHiddenSchoolsWithTheStoredFlags) {
    await(repo()->addSchool(*newSchool(QStringLiteral("Visible"))));
    await(repo()->addSchool(*newSchool(QStringLiteral("Hidden"), 0, false)));
    const qint64 hiddenId = stored()[1]->schoolId;
    Received received;
    const ks::Subscription watching = repo()->schoolsStream(received.listener());
    ASSERT_TRUE(testing_support::waitUntil([&] { return received.lists.size() == 1; }));
    // Only the school stored with visibility off ends up in the hideSchoolId set.
    EXPECT_EQ(filter(), (DeviceListFilterMap{{keys::hideSchoolId, HiddenSchoolIds{hiddenId}}}));
    // One publication per record, each on a freshly read filter.
    EXPECT_EQ(filterChanges_, 2);

    // Index 1 is the school named Hidden, in stored order; making it visible and updating it
    // empties the filter.
    const SchoolPtr shown = received.lists[0][1];
    shown->devicesVisibleInList = true;
    await(repo()->updateSchool(*shown));
    ASSERT_TRUE(testing_support::waitUntil([&] { return received.lists.size() == 2; }));
    EXPECT_EQ(filter(), DeviceListFilterMap());
}

TEST_F(SchoolRepositoryTest, AnEmptyStoreGivesAnEmptyListAndLeavesTheFilterAlone) {
    // Hidden id 4 names no stored school. Resetting the counter afterwards makes it count only the
    // changes that come after this addFilter.
    container_.read(tidewell::deviceListFilterProvider)->addFilter({keys::hideSchoolId, qint64(4)});
    filterChanges_ = 0;
    Received received;
    const ks::Subscription watching = repo()->schoolsStream(received.listener());
    ASSERT_TRUE(testing_support::waitUntil([&] { return received.lists.size() == 1; }));
    EXPECT_TRUE(received.lists[0].empty());
    // An empty list publishes nothing to the filter, so the stale id 4 stays.
    EXPECT_EQ(filterChanges_, 0);
    EXPECT_EQ(filter(), (DeviceListFilterMap{{keys::hideSchoolId, HiddenSchoolIds{4}}}));
}

TEST_F(SchoolRepositoryTest, AnEndedSubscriptionStopsWatching) {
    Received received;
    {
        const ks::Subscription watching = repo()->schoolsStream(received.listener());
        ASSERT_TRUE(testing_support::waitUntil([&] { return received.lists.size() == 1; }));
    }
    // The subscription ended with the block above, so this commit must bring no further list.
    await(repo()->addSchool(*newSchool(QStringLiteral("North"))));
    // waitUntil returns false once 100ms pass without a second list.
    EXPECT_FALSE(testing_support::waitUntil([&] { return received.lists.size() > 1; }, 100ms));
}

} // namespace
