#include "file_selector_screen_fixture.h"

#include "ks_tidewell_app/src/features/device_list/application/filtered_devices.h"
#include "ks_tidewell_app/src/features/device_list/presentation/device_table_row.h"
#include "ks_tidewell_app/src/features/firmware_update/application/firmware_update_service.h"
#include "ks_tidewell_app/src/features/firmware_update/presentation/firmware_selection_controller.h"

#include "capture_window.h"

#include <map>
#include <set>

namespace {

using namespace std::chrono_literals;
using tidewell::DeviceStatus;

constexpr int kFirstHost = 60;
const QString kNewVersion = QStringLiteral("3.0.0");

// One school: two KS-SIM devices (hosts 60, 61) and a KS-AMP4 (host 62). The KS-SIM devices lose
// their configuration in the bootloader, so only the update's restore brings it back.
class FileSelectorsEndToEndTest : public FileSelectorScreenTest {
protected:
    void SetUp() override {
        sim::DeviceIdentity amplifier = network_.device(2).identity();
        amplifier.type = QStringLiteral("KS-AMP4");
        amplifier.hwdevtype = QStringLiteral("021b");
        amplifier.bootloader.devTypeId = 0x021b;
        network_.device(2).setIdentity(amplifier);
        for (int i = 0; i < 3; ++i) {
            // Each bootloader takes only archives of its own type.
            sim::DeviceIdentity identity = network_.device(i).identity();
            identity.bootloader.devTypeId = i < 2 ? kSimType : 0x021b;
            network_.device(i).setIdentity(identity);
            network_.device(i).setRestartDelay(20ms);
            sim::ConfigFaults faults;
            faults.forgottenInBootloader = i < 2;
            network_.device(i).setConfigFaults(faults);
        }
        network_.start();
        FileSelectorScreenTest::SetUp();
        storeSchool(kFirstHost, kFirstHost + 2);
    }

    void TearDown() override {
        FileSelectorScreenTest::TearDown();
        network_.stop();
    }

    // Every device scanned or updated answers (the one that dies mid-update fails on the
    // program's own time-outs).
    void setRunTimings() override {
        shrinkRunTimings();
        giveFirmwareRunsTheProgramsLimits();
        giveConfigurationRunsTheProgramsLimits();
    }

    QString writeVersionedArchive(const QString &name) {
        // One firmware file: the simulated device starts its application after each reset, so
        // it never comes back to its bootloader for a second file.
        return writeFile(name,
                         sim::CuaBuilder()
                             .info(kSimType)
                             .entry(QStringLiteral("fw.bin"),
                                    sim::FirmwareImageBuilder().records(60).version(kNewVersion.toLatin1()).build())
                             .build());
    }

    static QString address(int host) { return sim::SimulatedNetwork::hostAddress(host).toString(); }

    std::set<QString> addressesOf(const tidewell::DeviceListEntries &entries) {
        std::set<QString> addresses;
        for (const auto &device : entries) {
            addresses.insert(device->ip.toString());
        }
        return addresses;
    }

    // Every status each listed address has gone through, in order, from now on.
    void recordStatuses() {
        statuses_.clear();
        watchingStatuses_ = container_.listen(tidewell::deviceListProvider, [this] {
            for (const auto &device : listed()) {
                auto &seen = statuses_[device->ip.toString()];
                if (seen.empty() || seen.back() != device->status) {
                    seen.push_back(device->status);
                }
            }
        });
    }
    // What the live cells of the two ticked devices show of the files being sent ("1 of 1"), sampled
    // while a wait goes on: the cells hold the service's progress channels, so the test reads them.
    void sampleLiveFiles() {
        for (const int host : {60, 61}) {
            const tidewell::DeviceDBPtr device = listedAt(host);
            QQuickItem *row =
                device ? shownItem(QStringLiteral("deviceRow:") + tidewell::DeviceTableRow::keyOf(*device)) : nullptr;
            QQuickItem *files = row ? shownItem(QStringLiteral("liveFiles"), row) : nullptr;
            if (files != nullptr && !files->property("text").toString().isEmpty()) {
                files_[address(host)].insert(files->property("text").toString());
            }
        }
    }
    bool sawStatus(int host, DeviceStatus status) {
        const auto &seen = statuses_[address(host)];
        return std::find(seen.begin(), seen.end(), status) != seen.end();
    }

    void tick(int host) { select(listedAt(host)); }

    // For the pictures: the pointer rests on the empty area under the panels.
    void moveAwayAndWaitForTooltipsToGo() {
        QTest::mouseMove(window_, QPoint(window_->width() / 2, window_->height() - 100));
        ASSERT_TRUE(waitFor([&] {
            for (const char *name : {"newScanToolTip", "updateFirmwareToolTip", "updateConfigToolTip"}) {
                const QObject *tip = findObject(QString::fromLatin1(name));
                if (tip != nullptr && tip->property("visible").toBool()) {
                    return false;
                }
            }
            return true;
        }));
    }

    sim::SimulatedNetwork network_{3, kFirstHost};
    std::map<QString, std::vector<DeviceStatus>> statuses_;
    std::map<QString, std::set<QString>> files_;
    ks::Subscription watchingStatuses_;
};

TEST_F(FileSelectorsEndToEndTest, FirmwareAndConfigurationAreChosenAndSentToTheTickedDevices) {
    // 1. A scan through the discovery panel lists the three devices.
    ASSERT_TRUE(waitFor([&] { return enabled(QStringLiteral("new_scan")); }));
    click(find(QStringLiteral("new_scan")));
    ASSERT_TRUE(waitFor([&] { return !running(); }, 30s));
    ASSERT_EQ(listed().size(), 3U);
    moveAwayAndWaitForTooltipsToGo();
    const QByteArray simConfiguration0 = network_.device(0).configuration();
    const QByteArray simConfiguration1 = network_.device(1).configuration();

    // 2. The archive for the KS-SIM type sets its two devices apart.
    queuePick(writeVersionedArchive(QStringLiteral("ks-sim-3.0.0.cua")));
    click(find(QStringLiteral("select_firmware")));
    ASSERT_TRUE(waitFor([&] { return dialogOpen(QStringLiteral("firmwareInfoDialog")); }));
    EXPECT_TRUE(dialogText(QStringLiteral("firmwareInfoDialog")).contains(QStringLiteral("0x0a1b")));
    EXPECT_TRUE(testing_support::captureWindow(*window_, QStringLiteral("verify-firmware")));
    answerDialog(QStringLiteral("firmwareInfoDialog"), QStringLiteral("Select"));
    const tidewell::DeviceListSplit split = *container_.read(tidewell::filteredDevicesProvider);
    EXPECT_EQ(addressesOf(split.highlighted), (std::set<QString>{address(60), address(61)}));
    EXPECT_EQ(addressesOf(split.others), std::set<QString>{address(62)});
    EXPECT_FALSE(enabled(QStringLiteral("update_firmware")));
    EXPECT_TRUE(selectDevicesTipBecomes(QStringLiteral("Firmware"), true));

    // 3. Both ticked and updated: everything locks until the run ends, each device goes through
    // its file, the configuration step and back online with the new version and its own
    // configuration.
    tick(60);
    tick(61);
    ASSERT_TRUE(waitFor([&] { return enabled(QStringLiteral("update_firmware")); }));
    moveAwayAndWaitForTooltipsToGo();
    EXPECT_TRUE(testing_support::captureWindow(*window_, QStringLiteral("file-selectors")));
    recordStatuses();
    click(find(QStringLiteral("update_firmware")));
    EXPECT_TRUE(tabBarLocked());
    EXPECT_TRUE(panelsLocked());
    ASSERT_TRUE(waitFor([&] {
        sampleLiveFiles();
        return !files_[address(60)].empty() || !running();
    }, 30s));
    if (running()) {
        EXPECT_TRUE(testing_support::captureWindow(*window_, QStringLiteral("firmware-run")));
    }
    ASSERT_TRUE(waitFor([&] {
        sampleLiveFiles();
        return !running();
    }, 60s));
    EXPECT_TRUE(tabBarActive());
    EXPECT_FALSE(container_.read(tidewell::firmwareSelectionControllerProvider)->state().hasError())
        << container_.read(tidewell::firmwareSelectionControllerProvider)->state().errorText().toStdString();
    for (const int host : {60, 61}) {
        EXPECT_EQ(files_[address(host)], std::set<QString>{QStringLiteral("1 of 1")}) << host;
        EXPECT_TRUE(sawStatus(host, DeviceStatus::updating)) << host;
        EXPECT_TRUE(sawStatus(host, DeviceStatus::configuration)) << host;
        EXPECT_EQ(listedAt(host)->status, DeviceStatus::online) << host;
        EXPECT_EQ(network_.device(host - kFirstHost).identity().fwVer, kNewVersion) << host;
    }
    EXPECT_EQ(network_.device(0).configuration(), simConfiguration0);
    EXPECT_EQ(network_.device(1).configuration(), simConfiguration1);
    EXPECT_FALSE(sawStatus(62, DeviceStatus::updating));

    // 4. The firmware removed, a configuration for the KS-SIM type goes to one ticked device.
    click(findVisible(QStringLiteral("firmwareFileRemove")));
    ASSERT_TRUE(waitFor([&] { return shown(QStringLiteral("firmwareFileHint")); }));
    const QString configuration = writeConfiguration(QStringLiteral("school.cfg"), 'S');
    queuePick(configuration);
    click(find(QStringLiteral("select_config")));
    answerDialog(QStringLiteral("configurationInfoDialog"), QStringLiteral("Select"));
    tick(61);
    ASSERT_TRUE(waitFor([&] { return enabled(QStringLiteral("update_config")); }));
    recordStatuses();
    click(find(QStringLiteral("update_config")));
    EXPECT_TRUE(tabBarLocked());
    ASSERT_TRUE(waitFor([&] { return !running(); }, 60s));
    EXPECT_TRUE(sawStatus(61, DeviceStatus::updating));
    EXPECT_EQ(listedAt(61)->status, DeviceStatus::online);
    EXPECT_EQ(network_.device(1).configuration(), bytesOf(configuration));

    // 5. A second firmware run in which one device dies mid-update: it alone ends failed, the
    // run ends in error and the window stays usable.
    click(findVisible(QStringLiteral("configurationFileRemove")));
    ASSERT_TRUE(waitFor([&] { return shown(QStringLiteral("configurationFileHint")); }));
    sim::BootloaderFaults dying;
    dying.dieAfterProgramFrames = 1;
    network_.device(0).setBootloaderFaults(dying);
    queuePick(writeVersionedArchive(QStringLiteral("ks-sim-again.cua")));
    click(find(QStringLiteral("select_firmware")));
    answerDialog(QStringLiteral("firmwareInfoDialog"), QStringLiteral("Select"));
    tick(60);
    tick(61);
    ASSERT_TRUE(waitFor([&] { return enabled(QStringLiteral("update_firmware")); }));
    click(find(QStringLiteral("update_firmware")));
    ASSERT_TRUE(waitFor([&] { return !running(); }, 60s));
    EXPECT_TRUE(container_.read(tidewell::firmwareSelectionControllerProvider)->state().hasError());
    EXPECT_EQ(listedAt(60)->status, DeviceStatus::fail);
    EXPECT_EQ(listedAt(61)->status, DeviceStatus::online);
    EXPECT_TRUE(tabBarActive());
    switchTab(QStringLiteral("microphonesTabButton"));
    switchTab(QStringLiteral("networkDevicesTabButton"));
    EXPECT_TRUE(enabled(QStringLiteral("select_firmware")));
}

} // namespace
