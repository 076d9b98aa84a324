/*
 * Runs whole firmware and configuration updates from the file selector screen against a simulated
 * network. The network starts before the base fixture sets up and stops after it tears down. Host
 * 50's stored record copies the simulated device's identity and lower-case MAC, so runs can reach
 * it. Each test chooses its file, selects one device and double-clicks the update button. It
 * checks that tabs and panels stay locked until the run ends, that only one run started, and what
 * the run left behind.
 */
#include "file_selector_screen_fixture.h"

#include "ks_tidewell_app/src/features/configuration/presentation/configuration_controller.h"
#include "ks_tidewell_app/src/features/firmware_update/presentation/firmware_selection_controller.h"

#include <QTest>

namespace {

using namespace std::chrono_literals;

// One simulated device on host 50; host 51 is listed but nothing answers there.
class FileRunsTest : public FileSelectorScreenTest {
protected:
    void SetUp() override {
        // A short restart delay keeps the configuration run, which restarts the device, quick.
        network_.device(0).setRestartDelay(20ms);
        network_.start();
        FileSelectorScreenTest::SetUp();
        const qint64 school = storeSchool(50, 51);
        const sim::DeviceIdentity &identity = network_.device(0).identity();
        // The record takes its type and hw id from the simulated device. The MAC is set in lower
        // case and the record is saved again.
        answering_ = storeDevice(school, 50, identity.type, identity.hwdevtype);
        answering_->mac = identity.mac.toLower();
        testing_support::runUntilDone(tidewell::objectbox()->deviceBox.put(answering_));
        storeDevice(school, 51, QStringLiteral("KS-SIM"), QStringLiteral("0a1b"));
        loadDeviceList(2);
    }

    void TearDown() override {
        FileSelectorScreenTest::TearDown();
        // The network stops after the base teardown, so the application side is torn down while
        // the simulated device still runs.
        network_.stop();
    }

    // The firmware run goes to the silent host and ends on its shrunk time-outs; the configuration
    // run goes to the answering one.
    void setRunTimings() override {
        shrinkRunTimings();
        giveConfigurationRunsTheProgramsLimits();
    }

    void choose(const QString &selectButton, const QString &dialog, const QString &path, const QString &button) {
        queuePick(path);
        click(find(selectButton));
        answerDialog(dialog, button);
    }

    // Two clicks in one turn, as a double click lands.
    void doubleClick(const QString &objectName) {
        click(find(objectName));
        click(find(objectName));
    }

    // One simulated device, numbered from host 50.
    sim::SimulatedNetwork network_{1, 50};
    tidewell::DeviceDBPtr answering_;
};

// Host 51 never answers, so the run ends in an error. The log is cleared after selection, so the
// two lines expected below come from the runs alone.
TEST_F(FileRunsTest, AFirmwareRunLocksTabsAndPanelsUntilItEndsInErrorAndADoubleClickStartsOneRun) {
    choose(QStringLiteral("select_firmware"), QStringLiteral("firmwareInfoDialog"),
           writeArchive(QStringLiteral("fw.cua")), QStringLiteral("Select"));
    select(listedAt(51));
    ASSERT_TRUE(waitFor([&] { return enabled(QStringLiteral("update_firmware")); }));
    presentationLog_.lines.clear();

    doubleClick(QStringLiteral("update_firmware"));

    EXPECT_TRUE(running());
    EXPECT_TRUE(tabBarLocked());
    EXPECT_TRUE(panelsLocked());
    ASSERT_TRUE(waitFor([&] { return !running(); }, 30s));
    EXPECT_TRUE(tabBarActive());
    EXPECT_TRUE(enabled(QStringLiteral("select_firmware")));
    EXPECT_TRUE(enabled(QStringLiteral("select_config")));
    EXPECT_TRUE(container_.read(tidewell::firmwareSelectionControllerProvider)->state().hasError());
    // Exactly one pair of lines means the double click started a single run.
    EXPECT_EQ(presentationLog_.lines,
              (QStringList{QStringLiteral("INFO Updating firmware"), QStringLiteral("INFO Firmware updated")}));
}

// The two files are written with different last arguments, so comparing bytes tells which one
// reached the device.
TEST_F(FileRunsTest, TheConfigurationSentIsTheOneChosenNotOneCheckedAndCancelledLater) {
    const QString chosen = writeConfiguration(QStringLiteral("a.cfg"), 'A');
    choose(QStringLiteral("select_config"), QStringLiteral("configurationInfoDialog"), chosen,
           QStringLiteral("Select"));
    choose(QStringLiteral("select_config"), QStringLiteral("configurationInfoDialog"),
           writeConfiguration(QStringLiteral("b.cfg"), 'B'), QStringLiteral("Cancel"));
    select(listedAt(50));
    ASSERT_TRUE(waitFor([&] { return enabled(QStringLiteral("update_config")); }));
    presentationLog_.lines.clear();

    doubleClick(QStringLiteral("update_config"));

    EXPECT_TRUE(running());
    EXPECT_TRUE(tabBarLocked());
    EXPECT_TRUE(panelsLocked());
    ASSERT_TRUE(waitFor([&] { return !running(); }, 30s));
    EXPECT_TRUE(tabBarActive());
    EXPECT_FALSE(container_.read(tidewell::configurationControllerProvider)->state().hasError());
    // The device holds the bytes of a.cfg, the file confirmed with Select, not b.cfg, which was
    // checked and cancelled.
    EXPECT_EQ(network_.device(0).configuration(), bytesOf(chosen));
    // After the configuration restart the device is listed as online again.
    EXPECT_EQ(listedAt(50)->status, tidewell::DeviceStatus::online);
    EXPECT_EQ(presentationLog_.lines, (QStringList{QStringLiteral("INFO Updating Configuration"),
                                                   QStringLiteral("INFO Updated Configuration")}));
}

} // namespace
