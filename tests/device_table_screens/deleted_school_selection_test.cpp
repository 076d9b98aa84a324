/*
 * Screen test for what deleting a school does to ticked rows and to a later firmware update. Four
 * simulated devices get the firmware's device type and a short restart delay. Two are stored under
 * North and two under South, and each school's range runs from its first device's address to its
 * second's. The tests tick rows, delete North through its school widget, then check what stays
 * selected and whether the update button is enabled. After an update they use each device's own
 * records to see which devices were reached or programmed.
 */
#include "device_table_screen_fixture.h"

#include "tools/device_sim/src/simulated_network.h"

namespace {

using namespace std::chrono_literals;

// Four simulated devices of the firmware's type: the first two in North, the others in South.
// The update runs on the program's own timings.
class DeletedSchoolSelectionTest : public DeviceTableScreenTest {
protected:
    void SetUp() override {
        for (int i = 0; i < network_.count(); ++i) {
            sim::DeviceIdentity identity = network_.device(i).identity();
            // The bootloader device type is set to kSimType, so the chosen firmware fits these
            // devices.
            identity.bootloader.devTypeId = kSimType;
            network_.device(i).setIdentity(identity);
            // A 20 ms restart keeps each device's return to its application short.
            network_.device(i).setRestartDelay(20ms);
        }
        network_.start();
        DeviceTableScreenTest::SetUp();
        north_ = storeSchool(QStringLiteral("North"), network_.device(0).address(), network_.device(1).address());
        south_ = storeSchool(QStringLiteral("South"), network_.device(2).address(), network_.device(3).address());
        for (int i = 0; i < network_.count(); ++i) {
            const sim::DeviceIdentity &identity = network_.device(i).identity();
            storeDevice(i < 2 ? north_ : south_, Seed{macAt(i), identity.name, identity.type,
                                                      network_.device(i).address().toString()});
        }
        loadDevices(network_.count());
    }

    void TearDown() override {
        // Waits for any running update to end before the screen goes away.
        EXPECT_TRUE(waitFor([&] { return !busy(); }, 60s));
        DeviceTableScreenTest::TearDown();
        network_.stop();
    }

    QString macAt(int i) { return network_.device(i).identity().mac.toLower(); }
    bool busy() const { return find(QStringLiteral("homeScreen"))->property("busy").toBool(); }

    void tick(int i) {
        QQuickItem *box = inRow(macAt(i), QStringLiteral("rowCheckBox"));
        ASSERT_NE(box, nullptr) << i;
        click(box);
        // Waits until the box shows checked, so the selection has taken effect before the next
        // tick.
        ASSERT_TRUE(waitFor([&] { return box->property("checked").toBool(); })) << i;
    }
    QStringList selectedMacs() {
        QStringList macs;
        for (const tidewell::DeviceDBPtr &device : deviceListService().selectedTargets()) {
            macs.append(device->mac);
        }
        return macs;
    }
    // Whether the device saw any of the run: a configuration backup, the trigger or a frame.
    bool reached(int i) {
        return !network_.device(i).httpRequests().isEmpty() || !network_.device(i).bootloaderRequests().isEmpty();
    }

    sim::SimulatedNetwork network_{4, 64};
    qint64 north_ = 0;
    qint64 south_ = 0;
};

TEST_F(DeletedSchoolSelectionTest, DeletingASchoolDropsItsTickedDevicesAndTheUpdateReachesOnlyTheOthers) {
    chooseFirmware();
    ASSERT_TRUE(waitFor([&] { return inRow(macAt(3), QStringLiteral("rowCheckBox")) != nullptr; }));
    tick(0);
    tick(1);
    tick(2);
    tick(3);

    // The delete button is looked up inside North's widget, whose object name carries the school
    // id.
    click(shownItem(QStringLiteral("deleteButton"), shownItem(QStringLiteral("schoolWidget:%1").arg(north_))));
    ASSERT_TRUE(waitFor([&] { return rows().size() == 2; }));
    // The ticks on South's rows survive the deletion.
    EXPECT_EQ(selectedMacs(), (QStringList{macAt(2), macAt(3)}));
    EXPECT_TRUE(find(QStringLiteral("update_firmware"))->isEnabled());

    // Unticking device 3 leaves only device 2 for the update.
    click(inRow(macAt(3), QStringLiteral("rowCheckBox")));
    ASSERT_TRUE(waitFor([&] { return selectedMacs() == QStringList{macAt(2)}; }));
    for (int i = 0; i < network_.count(); ++i) {
        // Records left from loading are cleared, so reached reflects only the update run.
        network_.device(i).clearRecords();
    }

    click(find(QStringLiteral("update_firmware")));
    // Waiting for busy first makes the next wait see the end of this run, not the idle state
    // before the run started.
    ASSERT_TRUE(waitFor([&] { return busy(); }));
    ASSERT_TRUE(waitFor([&] { return !busy(); }, 60s));
    EXPECT_TRUE(network_.device(2).programmed());
    for (int i : {0, 1, 3}) {
        EXPECT_FALSE(reached(i)) << i;
        EXPECT_FALSE(network_.device(i).programmed()) << i;
    }
}

TEST_F(DeletedSchoolSelectionTest, DeletingTheOnlySchoolWithTickedDevicesDisablesUpdate) {
    chooseFirmware();
    ASSERT_TRUE(waitFor([&] { return inRow(macAt(1), QStringLiteral("rowCheckBox")) != nullptr; }));
    tick(0);
    tick(1);
    ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("update_firmware"))->isEnabled(); }));

    click(shownItem(QStringLiteral("deleteButton"), shownItem(QStringLiteral("schoolWidget:%1").arg(north_))));
    ASSERT_TRUE(waitFor([&] { return rows().size() == 2; }));
    // Every ticked device belonged to North, so nothing remains selected.
    EXPECT_TRUE(selectedMacs().isEmpty());
    EXPECT_TRUE(waitFor([&] { return !find(QStringLiteral("update_firmware"))->isEnabled(); }));
    for (const QString &mac : rowMacs()) {
        EXPECT_FALSE(inRow(mac, QStringLiteral("rowCheckBox"))->property("checked").toBool()) << mac.toStdString();
    }
}

} // namespace
