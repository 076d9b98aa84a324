/*
 * Exercises renaming devices from the device table against simulated devices that answer over
 * HTTP. SetUp starts the network, stores each simulated device in one school under its reported
 * lower-case MAC, name and address, and loads the table, so each row maps to a live device. The
 * tests drive the pencil, editor, Enter, confirm button and outside taps through the base
 * fixture's input helpers. They judge the result from three places: the shown name cell, the
 * simulated device's identity and the HTTP requests it recorded. TearDown waits for every rename
 * spinner to go before tearing down the window.
 */
#include "device_table_screen_fixture.h"

#include "tools/device_sim/src/simulated_network.h"

#include "log_capture.h"

namespace {

using namespace std::chrono_literals;

// Simulated devices on hosts 30 to 32 of the run's loopback block, stored in one school.
class DeviceRenameTest : public DeviceTableScreenTest {
protected:
    // The network starts before the base SetUp, so the devices already answer when the screen
    // comes up.
    void SetUp() override {
        network_.start();
        DeviceTableScreenTest::SetUp();
        // The school's range runs from host 1 to host 250, which takes in every simulated device's
        // address.
        const qint64 school = storeSchool(QStringLiteral("North"), sim::SimulatedNetwork::hostAddress(1),
                                          sim::SimulatedNetwork::hostAddress(250));
        for (int i = 0; i < network_.count(); ++i) {
            sim::SimulatedDevice &simulated = network_.device(i);
            // Only the device at index 2 is stored as "KS-BASE2"; the pencil test depends on that
            // type having no rename path.
            devices_.push_back(storeDevice(school, {simulated.identity().mac.toLower(), simulated.identity().name,
                                                    i == 2 ? QStringLiteral("KS-BASE2") : QStringLiteral("KS-SIM"),
                                                    simulated.address().toString()}));
        }
        // One row is expected per simulated device, so later row counts can be compared with
        // network_.count().
        loadDevices(network_.count());
    }

    void TearDown() override {
        // No rename may outlive the window's holders.
        EXPECT_TRUE(waitFor([&] { return shownItem(QStringLiteral("renameSpinner")) == nullptr; }, 10s));
        DeviceTableScreenTest::TearDown();
        // The network stops only after the base TearDown, so requests still in flight find their
        // devices.
        network_.stop();
    }

    // As the devices report it, in lower case.
    QString macAt(int i) { return network_.device(i).identity().mac.toLower(); }
    QQuickItem *nameCell(int i) { return inRow(macAt(i), QStringLiteral("nameCell")); }
    QString shownName(int i) { return cell(macAt(i), QStringLiteral("name")); }
    // Collects the body of each recorded request whose path starts with the rename page, in the
    // order the device received them.
    QList<QByteArray> renameBodies(int i) {
        QList<QByteArray> bodies;
        for (const auto &request : network_.device(i).httpRequests()) {
            if (request.path().startsWith("/cfg/devname.cgi")) {
                bodies.append(request.body);
            }
        }
        return bodies;
    }
    // A count of zero means the editor was left without anything being sent.
    int renameRequests(int i) { return int(renameBodies(i).size()); }

    // Takes a device index instead of a MAC, so the tests below name rows by position.
    void startRename(int i, const QString &name) { DeviceTableScreenTest::startRename(macAt(i), name); }

    sim::SimulatedNetwork network_{3, 30};
    std::vector<tidewell::DeviceDBPtr> devices_;
};

TEST_F(DeviceRenameTest, ADeviceWithoutARenamePathShowsNoPencilEvenHovered) {
    // The "KS-BASE2" row is hovered, yet no pencil appears, while hovering the "KS-SIM" row at
    // index 0 does show one.
    hoverAnew(nameCell(2));
    hover(nameCell(2));
    EXPECT_EQ(inRow(macAt(2), QStringLiteral("renameButton")), nullptr);
    hover(nameCell(0));
    EXPECT_TRUE(waitFor([&] { return inRow(macAt(0), QStringLiteral("renameButton")) != nullptr; }));
}

// The device keeps only the first 16 characters of a name, so what it reports when read again
// differs from what was typed: the row shows the device's name.
TEST_F(DeviceRenameTest, EnterRenamesTheDeviceRefreshesItAndTakesItOutOfTheSelection) {
    // "Assembly Hall North Wing" has 24 characters; cut to 16 it becomes "Assembly Hall No", which
    // is what the row and the identity must show.
    network_.device(0).setNameLimit(16);
    // The device is selected first, so the last check can show that a successful rename clears
    // that selection.
    deviceListService().setTargetSelected(true, devices_[0]);
    startRename(0, QStringLiteral("Assembly Hall North Wing"));
    pressKey(Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] {
        return shownName(0) == QStringLiteral("Assembly Hall No") &&
               inRow(macAt(0), QStringLiteral("renameSpinner")) == nullptr;
    }, 10s)) << shownName(0).toStdString();
    // The request body carries the full typed name; only the device shortens it.
    EXPECT_EQ(renameBodies(0), QList<QByteArray>{"DeviceName=Assembly Hall North Wing"});
    EXPECT_EQ(network_.device(0).identity().name, QStringLiteral("Assembly Hall No"));
    // Read again into its own row, not added as a new one.
    EXPECT_EQ(rows().size(), network_.count());
    EXPECT_FALSE(deviceListService().targetIsSelected(*devices_[0]));
}

TEST_F(DeviceRenameTest, ARefusedRenameKeepsTheOldNameAndTheSelectionAndIsLogged) {
    // A bare 500: an overridden status would keep the rename page's redirect to the about page,
    // which counts as renamed.
    sim::HttpFaults faults;
    // The raw answer replaces the device's whole HTTP reply.
    faults.rawAnswer = QByteArray("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n");
    network_.device(0).setHttpFaults(faults);
    deviceListService().setTargetSelected(true, devices_[0]);
    testing_support::LogCapture log(QStringLiteral("domain"));
    startRename(0, QStringLiteral("Hall"));
    // Opening the editor by itself leaves the selection as it was.
    EXPECT_TRUE(deviceListService().targetIsSelected(*devices_[0]));
    click(inRow(macAt(0), QStringLiteral("renameConfirmButton")));
    ASSERT_TRUE(waitFor([&] { return inRow(macAt(0), QStringLiteral("renameSpinner")) == nullptr; }, 10s));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("INFO Rename failed"))) << log.lines.join(u'\n').toStdString();
    // The row keeps the simulator's own name for the device at host 30.
    EXPECT_EQ(shownName(0), QStringLiteral("Sim-Device-30"));
    EXPECT_TRUE(deviceListService().targetIsSelected(*devices_[0]));
}

TEST_F(DeviceRenameTest, TappingOutsideLeavesTheEditorWithoutARequest) {
    // Each target is looked up only after the editor opens, because the items it names may be
    // created anew while editing.
    const struct {
        const char *where;
        std::function<QQuickItem *()> target;
    } outside[] = {
        {"the heading", [&] { return find(QStringLiteral("deviceListHeader")); }},
        {"another row", [&] { return inRow(macAt(1), QStringLiteral("cell:mac")); }},
        {"another row's status", [&] { return inRow(macAt(2), QStringLiteral("statusText")); }},
        {"the Discovery title", [&] { return find(QStringLiteral("actionsTitle"), findObject(QStringLiteral("discoveryWidget"))); }},
    };
    // Each tap opens a fresh editor on row 0, then checks that it closes, keeps the device's name
    // and sends no request.
    for (const auto &tap : outside) {
        startRename(0, QStringLiteral("Hall"));
        QQuickItem *target = tap.target();
        ASSERT_NE(target, nullptr) << tap.where;
        click(target);
        EXPECT_TRUE(waitFor([&] { return inRow(macAt(0), QStringLiteral("renameEditor")) == nullptr; })) << tap.where;
        EXPECT_EQ(shownName(0), network_.device(0).identity().name) << tap.where;
        EXPECT_EQ(renameRequests(0), 0) << tap.where;
    }
    // What was typed is dropped: the next edit starts from the device's name.
    startRename(0, QStringLiteral("Gym"));
}

// Both devices hold their answers, so both renames still run when the list is published anew.
TEST_F(DeviceRenameTest, TwoRenamesAtOnceKeepTheirSpinnersThroughAPublicationAndEachGetsItsName) {
    sim::SimulatedWebServer &first = network_.device(0).webServer();
    sim::SimulatedWebServer &second = network_.device(1).webServer();
    first.holdAnswers();
    second.holdAnswers();
    startRename(0, QStringLiteral("Hall"));
    pressKey(Qt::Key_Return);
    startRename(1, QStringLiteral("Gym"));
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return first.heldAnswers() > 0 && second.heldAnswers() > 0; }));
    ASSERT_NE(inRow(macAt(0), QStringLiteral("renameSpinner")), nullptr);
    ASSERT_NE(inRow(macAt(1), QStringLiteral("renameSpinner")), nullptr);
    // A status change on the third device publishes the list anew while both renames are still
    // held.
    deviceList().setDeviceStatus({devices_[2]}, tidewell::DeviceStatus::online);
    EXPECT_NE(inRow(macAt(0), QStringLiteral("renameSpinner")), nullptr);
    EXPECT_NE(inRow(macAt(1), QStringLiteral("renameSpinner")), nullptr);
    first.releaseAnswers();
    second.releaseAnswers();
    EXPECT_TRUE(waitFor([&] { return shownName(0) == QStringLiteral("Hall") && shownName(1) == QStringLiteral("Gym"); },
                        10s));
    // Exactly one request each: publishing the list did not resend either rename.
    EXPECT_EQ(renameRequests(0), 1);
    EXPECT_EQ(renameRequests(1), 1);
}

} // namespace
