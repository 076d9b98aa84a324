/*
 * Tests DeviceListFilter, a provider-held map from filter key to value, and how often it notifies
 * watchers. The fixture listens on the provider and counts each publication, so tests can check
 * that every add or remove publishes, even one that changes nothing, while a refused add does not.
 * Hidden school ids gather in one set under their key, whereas a file filter holds a single value
 * that each add replaces.
 */
#include "ks_tidewell_app/src/features/device_list/application/device_list_filter.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include <gtest/gtest.h>

namespace {

using tidewell::DeviceListFilterMap;
using tidewell::HiddenSchoolIds;
namespace keys = tidewell::DeviceListFilterKeys;

const ks::ConfigInfo kConfig(QByteArray::fromHex("000000000000000002 1b 12 00"));

class DeviceListFilterTest : public testing::Test {
protected:
    DeviceListFilterTest() {
        // Holding this subscription keeps the filter in the container for the whole test, as the
        // last test shows.
        watching_ = container_.listen(tidewell::deviceListFilterProvider, [this] { ++published_; });
    }

    tidewell::DeviceListFilter &filter() { return *container_.read(tidewell::deviceListFilterProvider); }

    tidewell::ProviderContainer container_;
    ks::Subscription watching_;
    int published_ = 0;
};

TEST_F(DeviceListFilterTest, HiddenSchoolsGatherInOneSetThatGoesWithItsLastId) {
    filter().addFilter({keys::hideSchoolId, qint64(3)});
    filter().addFilter({keys::hideSchoolId, qint64(5)});
    EXPECT_EQ(filter().state(), (DeviceListFilterMap{{keys::hideSchoolId, HiddenSchoolIds{3, 5}}}));

    filter().removeFilter({keys::hideSchoolId, qint64(3)});
    EXPECT_EQ(filter().state(), (DeviceListFilterMap{{keys::hideSchoolId, HiddenSchoolIds{5}}}));
    filter().removeFilter({keys::hideSchoolId, qint64(5)});
    EXPECT_EQ(filter().state(), DeviceListFilterMap());
    // Four calls gave four publications, including the last, which empties the map.
    EXPECT_EQ(published_, 4);
}

TEST_F(DeviceListFilterTest, RemovingWhatIsNotThereChangesNothingButStillPublishes) {
    filter().addFilter({keys::hideSchoolId, qint64(3)});
    const DeviceListFilterMap before = filter().state();
    // Removing an absent id, an id given as text and a key that is not set each publish once, but
    // none changes the map: one add plus three removes makes 4.
    filter().removeFilter({keys::hideSchoolId, qint64(4)});
    filter().removeFilter({keys::hideSchoolId, QStringLiteral("3")});
    filter().removeFilter({keys::configFileFilter, qint64(0)});
    EXPECT_EQ(filter().state(), before);
    EXPECT_EQ(published_, 4);
}

TEST_F(DeviceListFilterTest, FileFiltersAreReplacedAndRemovedWhateverTheValueGiven) {
    filter().addFilter({keys::firmwareFilter, QStringLiteral("1a2b")});
    filter().addFilter({keys::firmwareFilter, QStringLiteral("00ab")});
    filter().addFilter({keys::configFileFilter, kConfig});
    EXPECT_EQ(filter().state(),
              (DeviceListFilterMap{{keys::firmwareFilter, QStringLiteral("00ab")}, {keys::configFileFilter, kConfig}}));

    // Removing a file filter ignores the value given and drops the key.
    filter().removeFilter({keys::firmwareFilter, qint64(0)});
    EXPECT_EQ(filter().state(), (DeviceListFilterMap{{keys::configFileFilter, kConfig}}));
}

TEST_F(DeviceListFilterTest, AHiddenSchoolThatIsNoIntegerIsRefusedAndLeavesTheMap) {
    filter().addFilter({keys::hideSchoolId, qint64(3)});
    // A text id is refused with an argument error; the count of 1 shows that the refused add
    // published nothing.
    EXPECT_THROW(filter().addFilter({keys::hideSchoolId, QStringLiteral("5")}), ks::ArgumentError);
    EXPECT_EQ(filter().state(), (DeviceListFilterMap{{keys::hideSchoolId, HiddenSchoolIds{3}}}));
    EXPECT_EQ(published_, 1);
}

TEST(DeviceListFilterHolder, StartsEmptyAgainOnceNothingWatchesIt) {
    tidewell::ProviderContainer container;
    {
        const ks::Subscription watching = container.listen(tidewell::deviceListFilterProvider, [] {});
        // When the last subscription ends, the container drops the filter, so the next read makes
        // a new, empty one.
        container.read(tidewell::deviceListFilterProvider)->addFilter({keys::firmwareFilter, QStringLiteral("1a2b")});
    }
    EXPECT_EQ(container.read(tidewell::deviceListFilterProvider)->state(), DeviceListFilterMap());
}

} // namespace
