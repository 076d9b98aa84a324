/*
 * Tests how DeviceList publishes its changes: each change publishes a new DeviceListEntries,
 * leaving earlier lists as they were and sharing the storage chunks that did not change.
 * lastChange tells watchers which rows were removed, changed or added, or whether the whole list
 * was replaced. The fixture fills the list with 300 devices and records every published state and
 * change, with original_ kept for resets and comparisons.
 */
#include "ks_tidewell_app/src/features/device_list/application/device_list.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "device_records.h"

#include <gtest/gtest.h>

namespace {

using tidewell::DeviceDBPtr;
using tidewell::DeviceListChange;
using tidewell::DeviceListEntries;
using tidewell::DeviceStatus;

// Enough devices for the list to span several chunks of storage.
constexpr int kListed = 300;

// Writes the index as two hex bytes, so each of the 300 devices gets a distinct MAC: 300 becomes
// "00:00:00:00:01:2c".
QString macOf(int index) {
    return QStringLiteral("00:00:00:00:%1:%2")
        .arg(index / 256, 2, 16, QChar(u'0'))
        .arg(index % 256, 2, 16, QChar(u'0'));
}

class DeviceListPublicationTest : public testing::Test {
protected:
    DeviceListPublicationTest() {
        watching_ = container_.listen(tidewell::deviceListProvider, [this] {
            published_.push_back(list().state());
            changes_.push_back(list().lastChange());
        });
        std::vector<DeviceDBPtr> devices;
        for (int i = 0; i < kListed; ++i) {
            devices.push_back(listedDevice(macOf(i), 1, QStringLiteral("10.0.1.%1").arg(i % 250)));
        }
        list().setState(devices);
        original_ = devices;
    }

    tidewell::DeviceList &list() { return *container_.read(tidewell::deviceListProvider); }
    // The publication before the latest; there must be at least two.
    const DeviceListEntries &previous() const { return published_.at(published_.size() - 2); }

    tidewell::ProviderContainer container_;
    ks::Subscription watching_;
    std::vector<DeviceDBPtr> original_;
    std::vector<DeviceListEntries> published_;
    std::vector<DeviceListChange> changes_;
};

TEST_F(DeviceListPublicationTest, AMergePublishesANewListSharingTheUnchangedEntries) {
    // Same MAC as row 200 with a new address, so the merge replaces row 200.
    const DeviceDBPtr found = listedDevice(macOf(200), 1, QStringLiteral("10.0.2.200"));
    list().update({found});

    ASSERT_EQ(published_.size(), 2u);
    const DeviceListEntries &after = list().state();
    std::vector<DeviceDBPtr> expected = original_;
    expected[200] = found;
    EXPECT_EQ(after, expected);
    // The list before is still what it was: the new one is another list.
    EXPECT_EQ(previous(), original_);
    // The chunk holding row 200 was copied, while chunks far from it (rows 0 and 299) are still
    // shared. Rows beside it keep the same device pointers.
    EXPECT_FALSE(after.sharesStorageAt(200, previous()));
    EXPECT_TRUE(after.sharesStorageAt(0, previous()));
    EXPECT_TRUE(after.sharesStorageAt(kListed - 1, previous()));
    for (int i : {0, 199, 201, kListed - 1}) {
        EXPECT_EQ(after[i].get(), original_[i].get()) << i;
    }
}

TEST_F(DeviceListPublicationTest, WatchersAreToldWhichRowsEachPublicationChanged) {
    struct Case {
        const char *name;
        std::function<void(tidewell::DeviceList &, const std::vector<DeviceDBPtr> &)> act;
        DeviceListChange expected;
    };
    const DeviceDBPtr newcomer = listedDevice(QStringLiteral("00:00:00:00:ff:01"), 1);
    const Case cases[] = {
        {"a found device that is listed, and one that is not",
         [&](tidewell::DeviceList &l, const std::vector<DeviceDBPtr> &) {
             l.update({listedDevice(macOf(7), 1), newcomer, listedDevice(macOf(3), 1)});
         },
         DeviceListChange{false, {}, {3, 7}, {kListed}}},
        {"statuses set",
         [](tidewell::DeviceList &l, const std::vector<DeviceDBPtr> &d) {
             l.setDeviceStatus({d[150], d[20]}, DeviceStatus::offline);
         },
         DeviceListChange{false, {}, {20, 150}, {}}},
        {"an update's step",
         [](tidewell::DeviceList &l, const std::vector<DeviceDBPtr> &) {
             const ks::UpdateStatus uploading(QStringLiteral("10.0.1.42"), std::nullopt,
                                              ks::UpdateStep(ks::MicrochipUpdateStep::uploading));
             l.setUpdateState(QHostAddress(QStringLiteral("10.0.1.42")), uploading);
         },
         DeviceListChange{false, {}, {42}, {}}},
        {"an update's step for a target's own record",
         [](tidewell::DeviceList &l, const std::vector<DeviceDBPtr> &d) {
             const ks::UpdateStatus uploading(QStringLiteral("10.0.1.42"), std::nullopt,
                                              ks::UpdateStep(ks::MicrochipUpdateStep::uploading));
             l.setUpdateStateOf(*d[99], uploading);
         },
         DeviceListChange{false, {}, {99}, {}}},
        {"devices removed",
         [](tidewell::DeviceList &l, const std::vector<DeviceDBPtr> &d) {
             l.removeDevices({d[260], d[5]});
         },
         DeviceListChange{false, {5, 260}, {}, {}}},
        {"a whole list given", [](tidewell::DeviceList &l, const std::vector<DeviceDBPtr> &d) { l.setState(d); },
         DeviceListChange{true, {}, {}, {}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // setState publishes too, so changes_ is cleared after it so that only the case's own
        // publication is counted.
        list().setState(original_);
        changes_.clear();
        c.act(list(), original_);
        ASSERT_EQ(changes_.size(), 1u);
        EXPECT_EQ(changes_.front(), c.expected);
    }
}

TEST_F(DeviceListPublicationTest, RemovingKeepsTheOrderOfTheOthers) {
    // Rows are erased from the highest index down so each erase leaves the later indices
    // unshifted.
    list().removeDevices({original_[64], original_[0], original_[kListed - 1]});
    std::vector<DeviceDBPtr> expected = original_;
    expected.erase(expected.begin() + (kListed - 1));
    expected.erase(expected.begin() + 64);
    expected.erase(expected.begin());
    EXPECT_EQ(list().state(), expected);
    EXPECT_EQ(previous(), original_);
}

} // namespace
