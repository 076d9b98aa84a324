/*
 * Screen tests for the bootloader exit button on device table rows, run against a simulated
 * network whose devices start in their bootloaders. Setup stores a school and one record for each
 * simulated device, loads the records, gives them the bootloader status and waits for each row's
 * exit button. The tests click a button, then watch the status text, spinners, status dot colour
 * and presentation log lines. A refusing web server or a stopped device makes the exit fail. A
 * derived fixture adds an overlapping school with a second record of device 0, and reaches its
 * rows by key instead of by MAC.
 */
#include "device_table_screen_fixture.h"

#include "ks_tidewell_app/src/features/device_list/presentation/device_table_row.h"

#include "tools/device_sim/src/simulated_network.h"

#include "log_capture.h"

namespace {

using namespace std::chrono_literals;
using tidewell::DeviceStatus;

// Two simulated devices in their bootloaders on hosts 40 and 41 of the run's loopback block,
// listed with the bootloader status; the online check gives up after two tries.
class BootloaderExitTest : public DeviceTableScreenTest {
protected:
    void SetUp() override {
        // Modes are set before the network starts, so each device comes up already in its
        // bootloader.
        for (int i = 0; i < network_.count(); ++i) {
            network_.device(i).setMode(sim::DeviceMode::bootloader);
        }
        network_.start();
        // The network is started before the base SetUp, so the devices are reachable when the
        // screen loads.
        DeviceTableScreenTest::SetUp();
        // The range from host 1 to host 250 takes in both devices, at hosts 40 and 41.
        const qint64 school = storeSchool(QStringLiteral("North"), sim::SimulatedNetwork::hostAddress(1),
                                          sim::SimulatedNetwork::hostAddress(250));
        for (int i = 0; i < network_.count(); ++i) {
            const sim::DeviceIdentity &identity = network_.device(i).identity();
            // The MAC is stored in lower case, matching the key that macAt uses to find rows.
            devices_.push_back(storeDevice(school, {identity.mac.toLower(), identity.name, identity.type,
                                                    network_.device(i).address().toString()}));
        }
        loadDevices(network_.count());
        deviceList().setDeviceStatus(devices_, DeviceStatus::bootloader);
        ASSERT_TRUE(waitFor([&] { return button(0) != nullptr && button(1) != nullptr; }));
    }

    void TearDown() override {
        // Waits up to 30 s for any running exit to settle before the screen is torn down; the exit
        // counts as settled once the button is back or the status is no longer Boot.
        EXPECT_TRUE(waitFor([&] { return button(0) != nullptr || statusOf(0) != QStringLiteral("Boot"); }, 30s));
        DeviceTableScreenTest::TearDown();
        // The network stops last, after the screen that talks to it is gone.
        network_.stop();
    }

    // As the devices report it, in lower case.
    QString macAt(int i) { return network_.device(i).identity().mac.toLower(); }
    QQuickItem *button(int i) { return inRow(macAt(i), QStringLiteral("exitBootloaderButton")); }
    QQuickItem *spinner(int i) { return inRow(macAt(i), QStringLiteral("bootloaderExitSpinner")); }
    QString statusOf(int i) { return textOf(inRow(macAt(i), QStringLiteral("statusText"))); }

    sim::SimulatedNetwork network_{2, 40};
    std::vector<tidewell::DeviceDBPtr> devices_;
};

// The device holds its answer to the online check, so the exit is still running while the rows
// are looked at.
TEST_F(BootloaderExitTest, AnExitThatComesBackOnlineReadsTheDeviceAgainAndEveryRowWaitsMeanwhile) {
    sim::SimulatedWebServer &web = network_.device(0).webServer();
    // Held answers keep the exit waiting on device 0's web server, so the spinners can be checked
    // while it runs.
    web.holdAnswers();
    testing_support::LogCapture log(QStringLiteral("presentation"));
    EXPECT_EQ(statusOf(0), QStringLiteral("Boot"));
    click(button(0));
    // Any held answer shows that the exit has reached the online check.
    ASSERT_TRUE(waitFor([&] { return web.heldAnswers() > 0; }, 20s));
    EXPECT_NE(spinner(0), nullptr);
    // Row 1 also shows a spinner, so every row waits while one exit runs, not just the clicked
    // row.
    EXPECT_NE(spinner(1), nullptr);
    web.releaseAnswers();
    EXPECT_TRUE(waitFor([&] { return statusOf(0) == QStringLiteral("Online"); }, 20s)) << statusOf(0).toStdString();
    // Reading the device again must not add or drop rows.
    EXPECT_EQ(rows().size(), network_.count());
    EXPECT_TRUE(waitFor([&] { return button(1) != nullptr; }));
    const QString target = QStringLiteral("INFO Target: ") + network_.device(0).address().toString();
    EXPECT_TRUE(log.lines.contains(target + QStringLiteral(", Exit bootloader")));
    EXPECT_TRUE(log.lines.contains(target + QStringLiteral(", Exit bootloader done")));
}

TEST_F(BootloaderExitTest, ADeviceThatNeverComesBackOnlineIsMarkedFailed) {
    sim::HttpFaults refusing;
    refusing.refuseConnections = true;
    // With connections refused, both tries of the online check fail and the row is marked Fail.
    network_.device(0).setHttpFaults(refusing);
    click(button(0));
    EXPECT_TRUE(waitFor([&] { return statusOf(0) == QStringLiteral("Fail"); }, 30s)) << statusOf(0).toStdString();
    // The failed status also shows as a red status dot.
    EXPECT_EQ(colourOf(inRow(macAt(0), QStringLiteral("statusDot"))), QColor(QStringLiteral("#F44336")));
}

TEST_F(BootloaderExitTest, AFailedExitKeepsTheStatusAndBringsTheButtonBack) {
    // A stopped device answers nothing at all; here the status stays Boot and only the log's done
    // line marks the end of the exit.
    network_.device(0).stop();
    testing_support::LogCapture log(QStringLiteral("presentation"));
    click(button(0));
    const QString done = QStringLiteral("INFO Target: ") + network_.device(0).address().toString() +
                         QStringLiteral(", Exit bootloader done");
    ASSERT_TRUE(waitFor([&] { return log.lines.contains(done); }, 30s)) << log.lines.join(u'\n').toStdString();
    EXPECT_TRUE(waitFor([&] { return button(0) != nullptr; }));
    EXPECT_EQ(statusOf(0), QStringLiteral("Boot"));
}

// A second school whose range overlaps the first holds its own record of device 0, listed in its
// bootloader as the first school's is.
class OverlappingSchoolsExitTest : public BootloaderExitTest {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp ends setup here, before rows that may not exist are
        // used.
        BootloaderExitTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The South range, hosts 30 to 60, overlaps North and includes device 0 at host 40.
        const qint64 south = storeSchool(QStringLiteral("South"), sim::SimulatedNetwork::hostAddress(30),
                                         sim::SimulatedNetwork::hostAddress(60));
        const sim::DeviceIdentity &identity = network_.device(0).identity();
        const tidewell::DeviceDBPtr twin = storeDevice(
            south, {identity.mac.toLower(), identity.name, identity.type, network_.device(0).address().toString()});
        // One row more than there are devices, for the twin record.
        loadDevices(network_.count() + 1);
        deviceList().setDeviceStatus(devices_, DeviceStatus::bootloader);
        deviceList().setDeviceStatus({twin}, DeviceStatus::bootloader);
        // Row keys tell the two records of device 0 apart; they share a MAC, so inRow cannot.
        northKey_ = tidewell::DeviceTableRow::keyOf(*devices_[0]);
        southKey_ = tidewell::DeviceTableRow::keyOf(*twin);
        ASSERT_TRUE(waitFor([&] { return inKeyedRow(southKey_, QStringLiteral("exitBootloaderButton")) != nullptr; }));
    }

    QQuickItem *inKeyedRow(const QString &key, const QString &objectName) {
        // Finds the row item by its keyed object name, then the named child inside it; yields null
        // if the row is not shown.
        QQuickItem *shown = shownItem(QStringLiteral("deviceRow:") + key);
        return shown == nullptr ? nullptr : shownItem(objectName, shown);
    }
    QString statusIn(const QString &key) { return textOf(inKeyedRow(key, QStringLiteral("statusText"))); }

    QString northKey_;
    QString southKey_;
};

TEST_F(OverlappingSchoolsExitTest, AFailedExitMarksOnlyItsOwnRow) {
    sim::HttpFaults refusing;
    refusing.refuseConnections = true;
    network_.device(0).setHttpFaults(refusing);

    click(inKeyedRow(southKey_, QStringLiteral("exitBootloaderButton")));

    EXPECT_TRUE(waitFor([&] { return statusIn(southKey_) == QStringLiteral("Fail"); }, 30s))
        << statusIn(southKey_).toStdString();
    // North's record of the same device gets its button back and keeps the Boot status.
    EXPECT_TRUE(waitFor([&] { return inKeyedRow(northKey_, QStringLiteral("exitBootloaderButton")) != nullptr; }));
    EXPECT_EQ(statusIn(northKey_), QStringLiteral("Boot"));
}

TEST_F(OverlappingSchoolsExitTest, ASuccessfulExitReadsItsOwnRowAgainAndEveryRowOfTheDeviceFollows) {
    click(inKeyedRow(southKey_, QStringLiteral("exitBootloaderButton")));

    EXPECT_TRUE(waitFor([&] { return statusIn(southKey_) == QStringLiteral("Online"); }, 30s))
        << statusIn(southKey_).toStdString();
    EXPECT_TRUE(waitFor([&] { return statusIn(northKey_) == QStringLiteral("Online"); }, 30s))
        << statusIn(northKey_).toStdString();
    EXPECT_EQ(rows().size(), network_.count() + 1);
    // Device 1, at host 41, was never exited and stays in its bootloader.
    EXPECT_EQ(statusOf(1), QStringLiteral("Boot"));
}

} // namespace
