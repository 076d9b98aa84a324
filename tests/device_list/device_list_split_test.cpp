/*
 * Checks how the device list is split into highlighted and other devices and how the stats count
 * them, all read through one ProviderContainer. The fixture puts five records into
 * deviceListProvider. Each test then sets filter entries through deviceListFilterProvider and
 * reads filteredDevicesProvider and deviceListStatsProvider, which follow both the list and the
 * filter. Expected vectors keep the list's order, and devices of a hidden school leave both
 * groups. A device is known by its MAC and school, so copies of a highlighted device stay out of
 * the others.
 */
#include "ks_tidewell_app/src/features/device_list/application/device_list.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list_filter.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list_stats.h"
#include "ks_tidewell_app/src/features/device_list/application/filtered_devices.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "device_records.h"

#include <gtest/gtest.h>

namespace {

using tidewell::DeviceDBPtr;
using tidewell::DeviceListCounts;
using tidewell::DeviceListFilterEntry;
namespace keys = tidewell::DeviceListFilterKeys;

// Revision 0x12 of hardware 1a2b: the header bytes 8 to 11.
const ks::ConfigInfo kConfig1a2b(QByteArray::fromHex("0000000000000000"
                                                     "12002b1a"));

class DeviceListSplitTest : public testing::Test {
protected:
    DeviceListSplitTest() {
        // The stats provider gets a no-op listener, kept in watching_ for the fixture's whole
        // life; the five records are set into the list only after that.
        watching_ = container_.listen(tidewell::deviceListStatsProvider, [] {});
        container_.read(tidewell::deviceListProvider)->setState(devices_);
    }

    // Each helper reads its provider at call time, so a check made after a filter or list change
    // sees the new value.
    const tidewell::DeviceListSplit &split() { return *container_.read(tidewell::filteredDevicesProvider); }
    DeviceListCounts counts() { return *container_.read(tidewell::deviceListStatsProvider); }
    tidewell::DeviceListFilter &filter() { return *container_.read(tidewell::deviceListFilterProvider); }

    // The five records: noCfg and cfg12 are hardware 1a2b in school 1, without and with
    // configuration 0012. cfg13 is 1a2b in school 2, other is 0c0c in school 2, and noHw has no
    // hardware type and is in school 3.
    const DeviceDBPtr noCfg = listedDevice("00:00:00:00:00:01", 1, "10.0.0.1", QStringLiteral("1a2b"));
    const DeviceDBPtr cfg12 =
        listedDevice("00:00:00:00:00:02", 1, "10.0.0.2", QStringLiteral("1a2b"), QStringLiteral("0012"));
    const DeviceDBPtr cfg13 =
        listedDevice("00:00:00:00:00:03", 2, "10.0.0.3", QStringLiteral("1a2b"), QStringLiteral("0013"));
    const DeviceDBPtr other =
        listedDevice("00:00:00:00:00:04", 2, "10.0.0.4", QStringLiteral("0c0c"), QStringLiteral("0012"));
    const DeviceDBPtr noHw = listedDevice("00:00:00:00:00:05", 3, "10.0.0.5");
    // Declared after the five records it copies, because members are initialised in declaration
    // order; declared earlier it would copy records not yet built.
    const std::vector<DeviceDBPtr> devices_{noCfg, cfg12, cfg13, other, noHw};

    tidewell::ProviderContainer container_;
    ks::Subscription watching_;
};

TEST_F(DeviceListSplitTest, EachFilterSetsApartItsDevicesInListOrder) {
    struct Case {
        const char *name;
        std::vector<DeviceListFilterEntry> filters;
        std::vector<DeviceDBPtr> highlighted;
        std::vector<DeviceDBPtr> others;
    };
    // The table shows the rules. Hiding school 2 drops cfg13 and other from both groups. The
    // firmware key highlights hardware 1a2b, so noHw, having no type, goes to the others. The
    // configuration key highlights 1a2b devices whose version is 0012 or absent. Two keys must
    // both match, so 0c0c together with the 1a2b configuration highlights nothing.
    const Case cases[] = {
        {"no filter, the hidden-school key absent", {}, devices_, {}},
        {"hidden school only", {{keys::hideSchoolId, qint64(2)}}, {noCfg, cfg12, noHw}, {}},
        {"firmware", {{keys::firmwareFilter, QStringLiteral("1a2b")}}, {noCfg, cfg12, cfg13}, {other, noHw}},
        {"firmware of a hidden school",
         {{keys::firmwareFilter, QStringLiteral("1a2b")}, {keys::hideSchoolId, qint64(1)}},
         {cfg13},
         {other, noHw}},
        {"configuration", {{keys::configFileFilter, kConfig1a2b}}, {noCfg, cfg12}, {cfg13, other, noHw}},
        {"firmware and configuration",
         {{keys::firmwareFilter, QStringLiteral("0c0c")}, {keys::configFileFilter, kConfig1a2b}},
         {},
         devices_},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The filter is emptied before each case so the entries of earlier cases do not add up.
        container_.read(tidewell::deviceListFilterProvider)->setState({});
        for (const DeviceListFilterEntry &entry : c.filters) {
            filter().addFilter(entry);
        }
        EXPECT_EQ(split().highlighted, c.highlighted);
        EXPECT_EQ(split().others, c.others);
        // The third count is the whole list, five in every case here, including devices of a
        // hidden school.
        EXPECT_EQ(counts(), (DeviceListCounts{int(c.highlighted.size()), int(c.others.size()), int(devices_.size())}));
    }
}

TEST_F(DeviceListSplitTest, AnEmptyFilterShowsHiddenSchoolsToo) {
    // Adding and then removing the one entry leaves an empty filter, which must behave like the
    // fixture's initial state.
    filter().addFilter({keys::hideSchoolId, qint64(2)});
    filter().removeFilter({keys::hideSchoolId, qint64(2)});
    EXPECT_EQ(split().highlighted, devices_);
    EXPECT_TRUE(split().others.empty());
}

TEST_F(DeviceListSplitTest, FollowsChangesOfTheListAndItsRecords) {
    filter().addFilter({keys::firmwareFilter, QStringLiteral("0c0c")});
    // Firmware 0c0c highlights only other, leaving four others out of five.
    EXPECT_EQ(counts(), (DeviceListCounts{1, 4, 5}));

    // A record changed in place shows at the next publication.
    noHw->hwdevtype = QStringLiteral("0c0c");
    // This removal is the publication: noHw now has type 0c0c and joins other, and cfg12 is gone,
    // giving 2, 2 and 4.
    container_.read(tidewell::deviceListProvider)->removeDevices({cfg12});
    EXPECT_EQ(split().highlighted, (std::vector<DeviceDBPtr>{other, noHw}));
    EXPECT_EQ(counts(), (DeviceListCounts{2, 2, 4}));
}

TEST_F(DeviceListSplitTest, ADeviceListedTwiceStaysOutOfTheOthersWhenOneCopyIsHighlighted) {
    // Same MAC and school as noCfg but with no hardware type, so on its own it would go to the
    // others; the total still counts both entries.
    const DeviceDBPtr copy = listedDevice("00:00:00:00:00:01", 1, "10.0.0.1");
    container_.read(tidewell::deviceListProvider)->setState({noCfg, copy});
    filter().addFilter({keys::firmwareFilter, QStringLiteral("1a2b")});
    EXPECT_EQ(split().highlighted, std::vector<DeviceDBPtr>{noCfg});
    EXPECT_TRUE(split().others.empty());
    EXPECT_EQ(counts(), (DeviceListCounts{1, 0, 2}));
}

TEST_F(DeviceListSplitTest, CopiesOfAHighlightedDeviceStayOutOfTheOthersWhicheverGroupIsLarger) {
    const DeviceDBPtr copyOfNoCfg = listedDevice("00:00:00:00:00:01", 1, "10.0.1.1");
    const DeviceDBPtr otherCopyOfNoCfg = listedDevice("00:00:00:00:00:01", 1, "10.0.1.2");
    // Same MAC as noCfg but in school 3, so it is a different device and stays among the others.
    const DeviceDBPtr noCfgInSchool3 = listedDevice("00:00:00:00:00:01", 3, "10.0.1.3");
    const DeviceDBPtr copyOfCfg13 = listedDevice("00:00:00:00:00:03", 2, "10.0.1.4");
    struct Case {
        const char *name;
        std::vector<DeviceDBPtr> listed;
        std::vector<DeviceListFilterEntry> filters;
        std::vector<DeviceDBPtr> highlighted;
        std::vector<DeviceDBPtr> others;
    };
    // In the second case the unmatched copy comes first in the list, yet the highlighted noCfg
    // still keeps both copies out of the others. In the last case cfg13 is not highlighted, so it
    // and its copy both stay among the others.
    const Case cases[] = {
        {"more highlighted than not",
         {noCfg, copyOfNoCfg, cfg12, cfg13, noCfgInSchool3},
         {{keys::firmwareFilter, QStringLiteral("1a2b")}},
         {noCfg, cfg12, cfg13},
         {noCfgInSchool3}},
        {"fewer highlighted than not",
         {copyOfNoCfg, noCfg, other, noHw, otherCopyOfNoCfg, noCfgInSchool3},
         {{keys::firmwareFilter, QStringLiteral("1a2b")}},
         {noCfg},
         {other, noHw, noCfgInSchool3}},
        {"the highlighted copy in a hidden school",
         {cfg13, copyOfCfg13, noCfg, noHw},
         {{keys::firmwareFilter, QStringLiteral("1a2b")}, {keys::hideSchoolId, qint64(2)}},
         {noCfg},
         {noHw}},
        {"configuration, with copies on both sides",
         {cfg12, cfg13, copyOfCfg13, noCfg, copyOfNoCfg},
         {{keys::configFileFilter, kConfig1a2b}},
         {cfg12, noCfg},
         {cfg13, copyOfCfg13}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        container_.read(tidewell::deviceListFilterProvider)->setState({});
        container_.read(tidewell::deviceListProvider)->setState(c.listed);
        for (const DeviceListFilterEntry &entry : c.filters) {
            filter().addFilter(entry);
        }
        EXPECT_EQ(split().highlighted, c.highlighted);
        EXPECT_EQ(split().others, c.others);
    }
}

} // namespace
