/*
 * Tests how the simulated device moves between its application, bootloader and restarting modes,
 * and what it answers in each. Each interface has a probe: a UDP WHO query, a TCP connect to the
 * web server on port 80, a POST that triggers the update, and bootloader frames sent by
 * BootloaderClient. The fixture appends every modeChanged signal to modes, so tests can check the
 * exact order of transitions. Some tests set the mode before start(). The restart test also holds
 * the restart, so the restarting state can be observed before it is released.
 */
#include "tools/device_sim/src/bootloader_codes.h"
#include "tools/device_sim/src/config_pages.h"
#include "tools/device_sim/src/loopback_block.h"
#include "tools/device_sim/src/simulated_device.h"

#include <QElapsedTimer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include "bootloader_client.h"
#include "wait_until.h"

using testing_support::BootloaderClient;
using testing_support::waitUntil;
using namespace std::chrono_literals;

namespace {

const QHostAddress deviceAddress{sim::onBlock(QStringLiteral("127.0.1.212"))};
constexpr quint16 deviceSid = 0x5a17;

// The form body of the update trigger; its length goes into the Content-Length header of
// updateRequest.
const QByteArray updateBody = "BLFirmwareEnableUpdate=1&enablefw=on&BLFirmwareUpdateKey=mirtavo";
const QByteArray updateRequest = sim::onBlock(QByteArray("POST /update.cgi HTTP/1.1\r\nHost: 127.0.1.212\r\n"
                                                         "Content-Type: application/x-www-form-urlencoded\r\n"
                                                         "Content-Length: ")) +
                                 QByteArray::number(updateBody.size()) + "\r\n\r\n" + updateBody;

// The state of a fresh connection to the web server once its attempt has ended.
QAbstractSocket::SocketState webConnectState() {
    QTcpSocket socket;
    socket.connectToHost(deviceAddress, 80);
    // The result of waitUntil is ignored: if the attempt is still connecting at the timeout, that
    // state is returned as it is.
    waitUntil([&socket] { return socket.state() != QAbstractSocket::ConnectingState; });
    return socket.state();
}

QByteArray postTrigger() {
    QTcpSocket socket;
    socket.connectToHost(deviceAddress, 80);
    // Writes the whole trigger at once, then returns everything the server wrote before it closed
    // the connection.
    waitUntil([&socket] { return socket.state() == QAbstractSocket::ConnectedState; });
    socket.write(updateRequest);
    waitUntil([&socket] { return socket.state() == QAbstractSocket::UnconnectedState; });
    return socket.readAll();
}

class CnapProbe {
public:
    CnapProbe() { socket_.bind(QHostAddress::AnyIPv4, 0); }

    // Returns whether any reply arrived within timeout; the restart test passes a shorter timeout
    // while the device is expected to stay silent.
    bool answersWho(std::chrono::milliseconds timeout = 500ms) {
        socket_.writeDatagram("#WHO[];", deviceAddress, 7262);
        const bool answered = waitUntil([this] { return socket_.hasPendingDatagrams(); }, timeout);
        // Drains every pending datagram, so a late reply to this query cannot be counted by a
        // later call on the same socket.
        while (socket_.hasPendingDatagrams()) {
            socket_.receiveDatagram();
        }
        return answered;
    }

private:
    QUdpSocket socket_;
};

class DeviceModeTest : public testing::Test {
protected:
    void SetUp() override {
        // Connected in SetUp, before any test calls setMode or start, so every transition is
        // recorded.
        QObject::connect(&device, &sim::SimulatedDevice::modeChanged,
                         [this](sim::DeviceMode mode) { modes.append(mode); });
    }

    sim::SimulatedDevice device{deviceAddress};
    BootloaderClient bootloader{deviceAddress};
    CnapProbe cnap;
    QList<sim::DeviceMode> modes;
};

TEST_F(DeviceModeTest, ApplicationRecordsButNeverAnswersOnTheBootloaderPort) {
    device.start();

    // In application mode the device records the frame but sends nothing back, so ask yields no
    // value; the count of 1 shows the frame was still received.
    EXPECT_FALSE(bootloader.ask(sim::unknownSid, sim::BootloaderCommand::readBootInfo).has_value());
    EXPECT_EQ(device.bootloaderRequests().size(), 1);
    EXPECT_TRUE(cnap.answersWho());
}

TEST_F(DeviceModeTest, AcceptedTriggerIsAnsweredAndThenTheDeviceRunsItsBootloader) {
    device.start();

    EXPECT_TRUE(postTrigger().startsWith("HTTP/1.1 302 Found\r\n"));

    // The device switches to its bootloader after the 302 has been sent, so the switch is waited
    // for rather than checked at once.
    ASSERT_TRUE(waitUntil([this] { return device.mode() == sim::DeviceMode::bootloader; }));
    EXPECT_EQ(modes, QList<sim::DeviceMode>{sim::DeviceMode::bootloader});
    EXPECT_TRUE(bootloader.ask(sim::unknownSid, sim::BootloaderCommand::readBootInfo).has_value());
    EXPECT_FALSE(cnap.answersWho());
    EXPECT_EQ(webConnectState(), QAbstractSocket::UnconnectedState);
}

// The restart is held while the device is looked at, so it is still restarting then.
TEST_F(DeviceModeTest, ResetRunIsSilentAndTheApplicationAnswersAfterTheRestartDelay) {
    device.setMode(sim::DeviceMode::bootloader);
    device.setRestartDelay(400ms);
    // Holding the restart keeps the device in restarting until releaseRestart, however slow the
    // machine is, so the checks for silence below cannot race the 400 ms delay.
    device.holdRestart();
    device.start();
    QElapsedTimer sinceReset;

    sinceReset.start();
    // Sent without waiting for an answer, because the reset is expected to be silent.
    bootloader.send(BootloaderClient::requestDatagram(deviceSid, sim::BootloaderCommand::resetRun));

    ASSERT_TRUE(waitUntil([this] { return device.mode() == sim::DeviceMode::restarting; }, 10s));
    EXPECT_FALSE(bootloader.next(150ms).has_value());
    EXPECT_EQ(device.mode(), sim::DeviceMode::restarting);
    EXPECT_FALSE(cnap.answersWho(100ms));
    EXPECT_EQ(webConnectState(), QAbstractSocket::UnconnectedState);
    device.releaseRestart();
    ASSERT_TRUE(waitUntil([this] { return device.mode() == sim::DeviceMode::application; }));
    // Timed from just before the reset frame was sent, so the 400 ms delay counts from the request
    // onward.
    EXPECT_GE(sinceReset.elapsed(), 400);
    EXPECT_TRUE(cnap.answersWho());
    EXPECT_EQ(webConnectState(), QAbstractSocket::ConnectedState);
    // Back in the application, the bootloader port again records frames without answering them.
    EXPECT_FALSE(bootloader.ask(sim::unknownSid, sim::BootloaderCommand::readBootInfo).has_value());
    EXPECT_EQ(modes, (QList<sim::DeviceMode>{sim::DeviceMode::bootloader, sim::DeviceMode::restarting,
                                             sim::DeviceMode::application}));
}

TEST_F(DeviceModeTest, OnlyADeviceThatForgetsItsConfigurationComesOutOfItsBootloaderWithTheFactoryFile) {
    QByteArray own = sim::ConfigPages::defaultConfiguration();
    // One byte of the default file is changed, so the device's own configuration differs from the
    // factory one and the two outcomes can be told apart.
    own[40] = 'o';
    // Each pass starts again in the application with the device's own configuration, so the second
    // pass does not depend on what the first one left.
    for (const bool forgets : {false, true}) {
        device.setMode(sim::DeviceMode::application);
        device.setConfiguration(own);
        sim::ConfigFaults faults;
        faults.forgottenInBootloader = forgets;
        device.setConfigFaults(faults);

        device.setMode(sim::DeviceMode::bootloader);
        device.setMode(sim::DeviceMode::application);

        EXPECT_EQ(device.configuration(), forgets ? sim::ConfigPages::defaultConfiguration() : own) << forgets;
    }
}

} // namespace
