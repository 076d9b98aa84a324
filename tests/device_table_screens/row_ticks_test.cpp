/*
 * Runs the table against two simulated devices on a simulated network. Firmware and configuration
 * files are chosen through the real selection buttons and verify dialogs, and every row's tick box
 * and the heading box must follow the selection kept by the device list service. SetUp gives each
 * simulated device the simulated firmware type and a configuration version, starts the network,
 * shrinks the update pauses, then stores and loads matching devices. The tests tick rows, run a
 * real firmware update, and swap and remove files, comparing the boxes with the service after each
 * step. TearDown waits for the home screen to stop being busy before stopping the network.
 */
#include "device_table_screen_fixture.h"

#include "ks_tidewell_app/src/features/firmware_update/application/firmware_update_timings_provider.h"

#include "tools/device_sim/src/config_pages.h"
#include "tools/device_sim/src/simulated_network.h"

#include "fast_bootloader_timings.h"

#include <QFileInfo>

namespace {

using namespace std::chrono_literals;

// Two simulated "KS-SIM" devices whose configuration fits the simulated configuration file, and
// the files chosen through the panels as a technician does.
class RowTicksTest : public DeviceTableScreenTest {
protected:
    void SetUp() override {
        // Identities are set on each simulated device before the network starts. cfgVer keeps the
        // four digits, infoCfgVersion gets the decimal text of 0x8012, and the restart delay is
        // kept short.
        for (int i = 0; i < network_.count(); ++i) {
            sim::DeviceIdentity identity = network_.device(i).identity();
            identity.bootloader.devTypeId = kSimType;
            identity.cfgVer = QStringLiteral("8012");
            identity.infoCfgVersion = QString::number(0x8012);
            network_.device(i).setIdentity(identity);
            network_.device(i).setRestartDelay(20ms);
        }
        network_.start();
        DeviceTableScreenTest::SetUp();
        shrinkPauses();
        const qint64 school = storeSchool(QStringLiteral("North"));
        for (int i = 0; i < network_.count(); ++i) {
            const sim::DeviceIdentity &identity = network_.device(i).identity();
            // Each stored device copies its simulated identity, with the MAC lower-cased as macAt
            // does, so rows and simulated devices are matched by the same text.
            Seed seed{identity.mac.toLower(), identity.name, identity.type, network_.device(i).address().toString()};
            seed.cfgVer = identity.cfgVer;
            storeDevice(school, seed);
        }
        loadDevices(network_.count());
    }

    void TearDown() override {
        // A test may end while an update is still running. Teardown first waits up to 60 seconds
        // for the home screen to stop being busy, then tears down the window and only then stops
        // the network.
        EXPECT_TRUE(waitFor([&] { return !find(QStringLiteral("homeScreen"))->property("busy").toBool(); }, 60s));
        DeviceTableScreenTest::TearDown();
        network_.stop();
    }

    // The program's own limits on every answer: on a loaded machine an answer read after a shrunk
    // one could fail the update and change what the rows show after it. Only the pauses are shrunk.
    void shrinkPauses() {
        // Starts from the default timings and changes only the bootloader retry setting and the
        // restore pause.
        tidewell::FirmwareUpdateTimings timings;
        timings.loader.mcfwu.retry = testing_support::fastBootloaderTimings().retry;
        timings.restorePause = 10ms;
        container_.read(tidewell::firmwareUpdateTimingsProvider)->setState(timings);
    }

    QString writeFile(const QString &name, const QByteArray &bytes) {
        const QString path = home_.filePath(name);
        QFile file(path);
        // The file is closed when it goes out of scope at return. A failed open is reported, but
        // the path is still returned.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QString writeFirmware(const QString &name) {
        return writeFile(name, sim::CuaBuilder()
                                   .info(kSimType)
                                   .entry(QStringLiteral("a.bin"), sim::FirmwareImageBuilder().records(6).build())
                                   .build());
    }

    // "Select Firmware" or "Select Config", the file picked, then "Select" in the verify dialog.
    void choose(const QString &selectButton, const QString &dialog, const QString &path) {
        // The picker's answer is queued before the click so that the button's file request gets
        // this path. The dialog's "…Select" button must appear and then vanish before the choice
        // counts as made.
        filePicker_->answers.push_back(tidewell::PickedFile{QFileInfo(path).fileName(), path});
        ASSERT_TRUE(waitFor([&] { return find(selectButton)->isEnabled(); }));
        click(find(selectButton));
        const QString select = dialog + QStringLiteral("Select");
        ASSERT_TRUE(waitFor([&] { return findVisible(select) != nullptr; })) << dialog.toStdString();
        click(findVisible(select));
        ASSERT_TRUE(waitFor([&] { return findVisible(select) == nullptr; }));
    }

    void tick(const QString &mac) {
        QQuickItem *box = inRow(mac, QStringLiteral("rowCheckBox"));
        ASSERT_NE(box, nullptr) << mac.toStdString();
        click(box);
        // Waits on the service's selection rather than the box, so later box checks compare
        // against a settled selection.
        ASSERT_TRUE(waitFor([&] { return isSelected(mac); })) << mac.toStdString();
    }

    // Finds the device by MAC in the list state and asks the service whether it is selected. A MAC
    // that is not in the list counts as unselected.
    bool isSelected(const QString &mac) {
        for (const tidewell::DeviceDBPtr &device : deviceList().state()) {
            if (device->mac == mac) {
                return deviceListService().targetIsSelected(*device);
            }
        }
        return false;
    }

    // Every row's box against the selection, and the heading box against the count of ticks.
    QString ticksAgainstSelection() {
        QString wrong;
        int selected = 0;
        const QStringList macs = rowMacs();
        for (const QString &mac : macs) {
            const QQuickItem *box = inRow(mac, QStringLiteral("rowCheckBox"));
            const bool ticked = box != nullptr && box->property("checked").toBool();
            selected += isSelected(mac) ? 1 : 0;
            if (ticked != isSelected(mac)) {
                wrong += QStringLiteral("%1 ticked %2; ").arg(mac).arg(ticked);
            }
        }
        const QQuickItem *heading = findVisible(QStringLiteral("headingCheckBox"));
        // A missing heading box counts as unchecked. With nothing selected the heading box should
        // be unchecked, with every shown row selected it should be checked, and otherwise partial:
        // 1 of 2 selected gives partially checked.
        const int headingState = heading == nullptr ? Qt::Unchecked : heading->property("checkState").toInt();
        const int expected = selected == 0 ? Qt::Unchecked : selected == macs.size() ? Qt::Checked : Qt::PartiallyChecked;
        if (headingState != expected) {
            wrong += QStringLiteral("heading %1 for %2 selected").arg(headingState).arg(selected);
        }
        return wrong;
    }
    void expectTicksFollowSelection(const char *step) {
        // Polls until the boxes and the selection agree. On failure it prints the step name and
        // every mismatch found.
        EXPECT_TRUE(waitFor([&] { return ticksAgainstSelection().isEmpty(); }))
            << step << ": " << ticksAgainstSelection().toStdString();
    }

    QString macAt(int i) { return network_.device(i).identity().mac.toLower(); }

    sim::SimulatedNetwork network_{2, 60};
};

TEST_F(RowTicksTest, TicksFollowTheSelectionThroughAnUpdateAndEveryChoiceOfAFile) {
    choose(QStringLiteral("select_firmware"), QStringLiteral("firmwareInfoDialog"), writeFirmware(QStringLiteral("a.cua")));
    // Row boxes appear only once the chosen firmware matches the devices.
    ASSERT_TRUE(waitFor([&] { return inRow(macAt(1), QStringLiteral("rowCheckBox")) != nullptr; }));
    expectTicksFollowSelection("firmware chosen");

    tick(macAt(0));
    tick(macAt(1));
    expectTicksFollowSelection("both ticked");

    // The busy flag rising and then falling brackets the real update of both ticked devices.
    click(find(QStringLiteral("update_firmware")));
    ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("homeScreen"))->property("busy").toBool(); }));
    ASSERT_TRUE(waitFor([&] { return !find(QStringLiteral("homeScreen"))->property("busy").toBool(); }, 60s));
    expectTicksFollowSelection("update run");

    choose(QStringLiteral("select_firmware"), QStringLiteral("firmwareInfoDialog"), writeFirmware(QStringLiteral("b.cua")));
    // Choosing another firmware empties the selection. Choosing a configuration and then removing
    // it are each expected to do the same below.
    ASSERT_TRUE(waitFor([&] { return deviceListService().selectedTargets().empty(); }));
    expectTicksFollowSelection("another firmware chosen");

    tick(macAt(0));
    const QString configuration = writeFile(QStringLiteral("a.cfg"), sim::ConfigPages::defaultConfiguration());
    choose(QStringLiteral("select_config"), QStringLiteral("configurationInfoDialog"), configuration);
    ASSERT_TRUE(waitFor([&] { return deviceListService().selectedTargets().empty(); }));
    ASSERT_TRUE(waitFor([&] { return inRow(macAt(0), QStringLiteral("rowCheckBox")) != nullptr; }));
    expectTicksFollowSelection("configuration chosen");

    tick(macAt(1));
    click(findVisible(QStringLiteral("configurationFileRemove")));
    ASSERT_TRUE(waitFor([&] { return deviceListService().selectedTargets().empty(); }));
    expectTicksFollowSelection("configuration removed");

    // The heading box selects both rows at once. Clearing the selection through the service must
    // then untick them without any click.
    click(findVisible(QStringLiteral("headingCheckBox")));
    ASSERT_TRUE(waitFor([&] { return deviceListService().selectedTargets().size() == 2; }));
    expectTicksFollowSelection("heading ticked");
    deviceListService().clearSelected();
    expectTicksFollowSelection("selection cleared elsewhere");
}

TEST_F(RowTicksTest, TheTickColumnShowsOnlyWhileARowIsSelectable) {
    // An archive with a different type id matches neither device, so nothing is highlighted and no
    // tick boxes exist. Choosing a matching archive afterwards brings the boxes back.
    const QString path = writeFile(QStringLiteral("other.cua"),
                     sim::CuaBuilder()
                         .info(0x021b)
                         .entry(QStringLiteral("a.bin"), sim::FirmwareImageBuilder().records(6).build())
                         .build());
    choose(QStringLiteral("select_firmware"), QStringLiteral("firmwareInfoDialog"), path);
    ASSERT_TRUE(waitFor([&] { return headerText() == QStringLiteral("0 of 2 devices highlighted"); }))
        << headerText().toStdString();
    EXPECT_EQ(findVisible(QStringLiteral("headingCheckBox")), nullptr);
    for (const QString &mac : rowMacs()) {
        EXPECT_EQ(inRow(mac, QStringLiteral("rowCheckBox")), nullptr) << mac.toStdString();
    }

    choose(QStringLiteral("select_firmware"), QStringLiteral("firmwareInfoDialog"), writeFirmware(QStringLiteral("a.cua")));
    EXPECT_TRUE(waitFor([&] { return findVisible(QStringLiteral("headingCheckBox")) != nullptr; }));
    EXPECT_TRUE(waitFor([&] { return inRow(macAt(0), QStringLiteral("rowCheckBox")) != nullptr; }));
}

} // namespace
