/*
 * Tests DeviceListService's device selection and column handling through a provider container. The
 * selection is a list that counts every press, so selecting a device twice needs two deselections;
 * targets are matched by equality, so a reloaded copy with the same MAC and school is found even
 * with another address. The noDevicesSelected provider follows the service's selection, and the
 * fixture keeps it watched so it stays held. A log capture on the "application" category checks
 * the lines each selection and clear writes.
 */
#include "ks_tidewell_app/src/features/device_list/application/device_list_columns.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list_service.h"
#include "ks_tidewell_app/src/features/device_list/application/no_devices_selected.h"
#include "ks_tidewell_app/src/features/schools/domain/school.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "device_records.h"
#include "log_capture.h"
#include "run_until_done.h"
#include "temporary_settings.h"

#include <gtest/gtest.h>

namespace {

using tidewell::DeviceDataField;
using tidewell::DeviceDBPtr;
using tidewell::DeviceListColumnDefinition;

class DeviceListServiceTest : public testing::Test {
protected:
    DeviceListServiceTest() {
        // An empty listener keeps noDevicesSelected held so its state follows the selection.
        watching_ = container_.listen(tidewell::noDevicesSelectedProvider, [] {});
    }

    tidewell::DeviceListService &service() { return *container_.read(tidewell::deviceListServiceProvider); }
    bool noneSelected() { return container_.read(tidewell::noDevicesSelectedProvider)->state(); }

    testing_support::LogCapture applicationLog_{QStringLiteral("application")};
    tidewell::ProviderContainer container_;
    ks::Subscription watching_;
    // The two devices differ in MAC and school: a is in school 1 and b in school 2.
    const DeviceDBPtr a = listedDevice("00:00:00:00:00:0a", 1, "10.0.0.10");
    const DeviceDBPtr b = listedDevice("00:00:00:00:00:0b", 2, "10.0.0.11");
};

TEST_F(DeviceListServiceTest, ASelectionCountsEachPressAndIsFoundByEquality) {
    EXPECT_TRUE(noneSelected());
    service().setTargetSelected(true, a);
    service().setTargetSelected(true, a);
    EXPECT_EQ(service().selectedTargets(), (std::vector<DeviceDBPtr>{a, a}));

    // A copy reloaded from the store is the same device.
    const DeviceDBPtr reloaded = listedDevice("00:00:00:00:00:0a", 1, "10.0.0.99");
    EXPECT_TRUE(service().targetIsSelected(*reloaded));
    EXPECT_FALSE(service().targetIsSelected(*listedDevice("00:00:00:00:00:0a", 2)));

    // Deselecting through the reloaded copy removes only one of the two entries for a.
    service().setTargetSelected(false, reloaded);
    EXPECT_EQ(service().selectedTargets(), std::vector<DeviceDBPtr>{a});
    EXPECT_FALSE(noneSelected());
    service().setTargetSelected(false, a);
    EXPECT_TRUE(noneSelected());

    EXPECT_EQ(applicationLog_.lines.first(), QStringLiteral("INFO Target: 10.0.0.10 (IPv4), Selected: true"));
    EXPECT_EQ(applicationLog_.lines.last(), QStringLiteral("INFO Target: 10.0.0.10 (IPv4), Selected: false"));
}

TEST_F(DeviceListServiceTest, ClearingASchoolRemovesOnlyItsTargets) {
    service().setTargetSelected(true, a);
    service().setTargetSelected(true, b);
    const tidewell::School school2(2, QStringLiteral("North"), QHostAddress(QStringLiteral("10.0.0.1")),
                                   QHostAddress(QStringLiteral("10.0.0.20")), true, true);
    // Only b, whose school id is 2, leaves the selection.
    service().clearSelected(school2);
    EXPECT_EQ(service().selectedTargets(), std::vector<DeviceDBPtr>{a});
    EXPECT_FALSE(noneSelected());

    // With no school, the whole selection is cleared, and the log line ends in a space where a
    // school name would go.
    service().clearSelected();
    EXPECT_TRUE(service().selectedTargets().empty());
    EXPECT_TRUE(noneSelected());
    EXPECT_TRUE(applicationLog_.lines.contains(QStringLiteral("INFO Clear selected devices in North (id 2)")));
    EXPECT_EQ(applicationLog_.lines.last(), QStringLiteral("INFO Clear selected devices "));
}

TEST_F(DeviceListServiceTest, ARecreatedNoDevicesSelectedTakesTheSelectionAsItIs) {
    service().setTargetSelected(true, a);
    // Cancelling the only watch lets the container drop noDevicesSelected. The service stays held,
    // so a new one built on the next read starts from the kept selection.
    watching_.cancel();
    EXPECT_FALSE(container_.holds(tidewell::noDevicesSelectedProvider));
    // As after a tab switch: the selection lived on.
    EXPECT_FALSE(noneSelected());
    EXPECT_TRUE(container_.holds(tidewell::deviceListServiceProvider));
}

TEST_F(DeviceListServiceTest, StoredColumnsAreShownInTableOrderAndLoadedBack) {
    TemporarySettings settings;
    // Watching the columns provider keeps it held, so the instance read here is the one the
    // service updates.
    const ks::Subscription columnsWatched = container_.listen(tidewell::deviceListColumnsProvider, [] {});
    const auto columns = container_.read(tidewell::deviceListColumnsProvider);

    const QList<DeviceListColumnDefinition> chosen{DeviceListColumnDefinition::of(DeviceDataField::blVer),
                                                   DeviceListColumnDefinition::of(DeviceDataField::name)};
    // Storing updates the shown columns in table order: name (1) before blVer (10).
    testing_support::runUntilDone(service().storeColumns(chosen));
    const QList<DeviceListColumnDefinition> shown{DeviceListColumnDefinition::of(DeviceDataField::name),
                                                  DeviceListColumnDefinition::of(DeviceDataField::blVer)};
    EXPECT_EQ(columns->state(), shown);

    // This change is not stored, so reloading from storage brings back the stored choice.
    columns->set({DeviceDataField::mac});
    service().initFromPersistantStorage();
    EXPECT_EQ(columns->state(), shown);
}

} // namespace
