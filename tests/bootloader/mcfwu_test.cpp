/*
 * Drives the MCFWU bootloader client against a simulated network whose one device is held in
 * bootloader mode, and checks its requests, retries, status messages, timeouts and logging. SetUp
 * starts the network, connects a CNAP socket to the device and builds the MCFWU on that socket
 * with fast timings; TearDown drops them in reverse order. Before a call, a test pushes faults or
 * identity changes into the simulated device. Afterwards it reads back the device's recorded
 * requests and the captured log lines. failureOf runs a task to completion and turns a
 * ks::Exception into its text, so failures are compared as strings.
 */
#include "ks_firmware_loader/src/cnap/cnap_socket.h"
#include "tools/device_sim/src/loopback_block.h"
#include "ks_firmware_loader/src/bootloader/mcfwu.h"
#include "ks_firmware_loader/src/bootloader/return_code.h"

#include "tools/device_sim/src/simulated_network.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "fast_bootloader_timings.h"
#include "log_capture.h"
#include "run_until_done.h"

using namespace std::chrono_literals;
using testing_support::runUntilDone;

namespace {

// The SID the simulated device reports in its boot information; commands sent with any other SID
// are refused (see AWrongSidIsRefusedByTheDevice).
constexpr quint16 kSid = 0x5a17;

using testing_support::fastBootloaderTimings;

quint8 codeOf(ks::CmdID cmd) { return ks::code(cmd); }

class McfwuTest : public ::testing::Test {
protected:
    // The device must be in bootloader mode before the socket connects, and the logger is attached
    // right after construction so that even the first command's lines are captured.
    void SetUp() override {
        network.start();
        device().setMode(sim::DeviceMode::bootloader);
        socket = runUntilDone(ks::CNAPSocket::connect(device().address()));
        bootloader = std::make_unique<ks::MCFWU>(*socket, fastBootloaderTimings(), ks::CancelToken());
        bootloader->setLogger(logger);
    }
    // The MCFWU is built on *socket, so it is destroyed before the socket, and both go before the
    // network stops.
    void TearDown() override {
        bootloader.reset();
        socket.reset();
        network.stop();
    }

    sim::SimulatedDevice &device() { return network.device(0); }

    // Reads, changes and writes back the whole fault set, so faults already set on other commands
    // stay in force; faults are indexed by the command's wire code.
    void setCommandFault(ks::CmdID cmd, const std::function<void(sim::BootloaderCommandFaults &)> &change) {
        sim::BootloaderFaults faults = device().bootloaderFaults();
        change(faults.commands[codeOf(cmd)]);
        device().setBootloaderFaults(faults);
    }

    // Same read-modify-write as setCommandFault, limited to the bootloader part of the device
    // identity.
    void setIdentity(const std::function<void(sim::BootloaderIdentity &)> &change) {
        sim::DeviceIdentity identity = device().identity();
        change(identity.bootloader);
        device().setIdentity(identity);
    }

    template <typename T>
    QString failureOf(QCoro::Task<T> task) {
        try {
            runUntilDone(std::move(task));
            return {};
        } catch (const ks::Exception &failure) {
            return failure.toString();
        }
    }

    sim::SimulatedNetwork network{1, 30};
    testing_support::LogCapture capture{QStringLiteral("mcfwu_test")};
    // Both references point into capture, which is valid only because capture is declared, and so
    // constructed, before them.
    ks::Logger &logger = capture.logger();
    QStringList &log = capture.lines;
    std::unique_ptr<ks::CNAPSocket> socket;
    std::unique_ptr<ks::MCFWU> bootloader;
};

TEST_F(McfwuTest, ReadsTheBootInformationAndLogsItsSid) {
    const ks::BootInfo info = runUntilDone(bootloader->readBootInfo());
    EXPECT_EQ(info.header.version, 6);
    EXPECT_EQ(info.header.blVersion.toString(), QStringLiteral("1.4.2"));
    EXPECT_EQ(info.header.devTypeId, 0x1a2b);
    EXPECT_EQ(info.header.sid, kSid);
    const auto *network = dynamic_cast<const ks::BootInfoNetworkTransport *>(info.transport.get());
    ASSERT_NE(network, nullptr);
    EXPECT_EQ(network->networkAddress(), device().address());
    EXPECT_EQ(network->macLow4Octets(), QStringLiteral("2b:0c:00:1e"));
    // The log prints kSid in decimal.
    EXPECT_TRUE(log.contains(sim::onBlock(QStringLiteral("INFO Target: 127.0.1.30, Received cmd: READ_BOOT_INFO, SID: 23063"))));

    // READ_BOOT_INFO goes out with SID 0xFFFF because no SID is known before the boot information
    // arrives; the reply must go back to the socket's own port.
    const auto &request = device().bootloaderRequests().first();
    EXPECT_EQ(request.sid, 0xFFFF);
    EXPECT_EQ(request.command, 0x01);
    EXPECT_TRUE(request.crcMatches);
    EXPECT_EQ(request.senderPort, socket->localPort());
}

TEST_F(McfwuTest, ASilentBootloaderIsAskedFortyTimesWithItsCountdown) {
    // A silent bootloader never answers, so every attempt runs into its 20 ms wait.
    sim::BootloaderFaults silent;
    silent.silent = true;
    device().setBootloaderFaults(silent);
    std::vector<int> retries;
    // 40 attempts give 39 retries: the callback is told 1 to 39 in rising order, while the log
    // counts the attempts left, from 39 down to 1.
    const QString failure = failureOf(bootloader->readBootInfo(
        40, [&](int retry) { retries.push_back(retry); }, 20ms));

    EXPECT_EQ(failure, sim::onBlock(QStringLiteral("TimeoutException: readBootInfo from 127.0.1.30 timed out")));
    std::vector<int> expected(39);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(retries, expected);
    const QStringList retryLines = log.filter(QStringLiteral("READ_BOOT_INFO: Retrying..."));
    ASSERT_EQ(retryLines.size(), 39);
    EXPECT_EQ(retryLines.first(), sim::onBlock(QStringLiteral("FINE Target: 127.0.1.30, READ_BOOT_INFO: Retrying...(39)")));
    EXPECT_EQ(retryLines.last(), sim::onBlock(QStringLiteral("FINE Target: 127.0.1.30, READ_BOOT_INFO: Retrying...(1)")));
    EXPECT_EQ(device().bootloaderRequests().size(), 40);
}

TEST_F(McfwuTest, AnyFailedBootInformationReadIsATimeout) {
    // The device does answer, but with a non-zero status; readBootInfo still reports a timeout
    // instead of a status message.
    setCommandFault(ks::CmdID::readBootInfo, [](auto &f) { f.forceStatus = 0x02; });
    EXPECT_EQ(failureOf(bootloader->readBootInfo(2, {}, 50ms)),
              sim::onBlock(QStringLiteral("TimeoutException: readBootInfo from 127.0.1.30 timed out")));
}

TEST_F(McfwuTest, StatusesBecomeTheirMessages) {
    struct Case {
        ks::CmdID cmd;
        quint8 status;
        QString expected;
    };
    const QString prefix = sim::onBlock(QStringLiteral("LoaderException for 127.0.1.30: "));
    // Two erase statuses give the same CRC ERROR text, RESERVE_DEVICE and PROGRAM_FLASH have their
    // own wording, and the other statuses name their return code.
    const Case cases[] = {
        {ks::CmdID::eraseFlash, 0x11, prefix + "ERASE_FLASH: Return code is CRC ERROR"},
        {ks::CmdID::eraseFlash, 0x03, prefix + "ERASE_FLASH: Return code is CRC ERROR"},
        {ks::CmdID::reserveDevice, 0x05, prefix + sim::onBlock(QStringLiteral("Target: 127.0.1.30, Reservation failed"))},
        {ks::CmdID::eraseFlash, 0x05,
         prefix + "ERASE_FLASH: Got non-zero return code, COMMAND_IGNORED (ReturnCode.commandIgnored)"},
        {ks::CmdID::readProgramCRC, 0x13,
         prefix + "READ_PROGRAM_CRC: Got non-zero return code, WRITE_ERROR (ReturnCode.writeError)"},
        {ks::CmdID::programFlash, 0x10, prefix + "Program Flash error"},
    };
    for (const auto &c : cases) {
        // Faults and records are cleared for each case, so the count of one request below belongs
        // to that case alone.
        device().setBootloaderFaults({});
        device().clearRecords();
        setCommandFault(c.cmd, [&](auto &f) { f.forceStatus = c.status; });
        QString failure;
        switch (c.cmd) {
        case ks::CmdID::reserveDevice: failure = failureOf(bootloader->reserveDevice(kSid)); break;
        case ks::CmdID::eraseFlash: failure = failureOf(bootloader->eraseFlash(kSid)); break;
        case ks::CmdID::programFlash: failure = failureOf(bootloader->programFlash(kSid, {})); break;
        // Only READ_PROGRAM_CRC reaches the default branch; it is given ten zero bytes.
        default: failure = failureOf(bootloader->readProgramCrc(kSid, QByteArray(10, 0))); break;
        }
        EXPECT_EQ(failure, c.expected);
        // A status is an answer: no second attempt.
        EXPECT_EQ(device().bootloaderRequests().size(), 1) << c.expected.toStdString();
    }
}

TEST_F(McfwuTest, AWrongSidIsRefusedByTheDevice) {
    EXPECT_EQ(failureOf(bootloader->eraseFlash(0x1111)),
              sim::onBlock(QStringLiteral("LoaderException for 127.0.1.30: ERASE_FLASH: Got non-zero return code, BAD_SID "
                             "(ReturnCode.badSID)")));
}

TEST_F(McfwuTest, ChecksumMismatchesAreRetriedThenReported) {
    // With every answer's CRC corrupted, the command is sent five times under the fast timings and
    // then fails with CrcException.
    setCommandFault(ks::CmdID::eraseFlash, [](auto &f) { f.corruptCrc = true; });
    EXPECT_EQ(failureOf(bootloader->eraseFlash(kSid)),
              sim::onBlock(QStringLiteral("LoaderException for 127.0.1.30: ERASE_FLASH: CrcException")));
    EXPECT_EQ(device().bootloaderRequests().size(), 5);

    device().setBootloaderFaults({});
    device().clearRecords();
    // Four dropped answers still leave the fifth, and last, attempt to succeed, again with five
    // requests in all.
    setCommandFault(ks::CmdID::eraseFlash, [](auto &f) { f.dropFirstAnswers = 4; });
    EXPECT_EQ(runUntilDone(bootloader->eraseFlash(kSid)).status(), ks::ReturnCode::ok);
    EXPECT_EQ(device().bootloaderRequests().size(), 5);
}

TEST_F(McfwuTest, ResetRunWithoutAnswerSucceedsAfterItsTimeOut) {
    // The default timings wait 1 s for RESET_RUN; the fast timings used here are expected to wait
    // far less.
    EXPECT_EQ(ks::McfwuTimings().resetRunTimeout, 1s);
    QElapsedTimer clock;
    clock.start();
    runUntilDone(bootloader->resetRun(kSid));
    // At least 99 ms must pass, so the call waited out its timeout before returning success with
    // no answer.
    EXPECT_GE(clock.elapsed(), 99);
    EXPECT_TRUE(log.contains(sim::onBlock(QStringLiteral("INFO Target: 127.0.1.30, Timeout expected on: RESET_RUN"))));
    // RESET_RUN still reached the device, which left bootloader mode.
    EXPECT_NE(device().mode(), sim::DeviceMode::bootloader);
}

TEST_F(McfwuTest, ALateAnswerToOneCommandIsNotTakenForTheNext) {
    // With one attempt each, the erase answer (130 ms) comes after ERASE_FLASH has given up, and
    // it arrives while PROGRAM_FLASH waits for its own 60 ms answer.
    setCommandFault(ks::CmdID::eraseFlash, [](auto &f) { f.answerDelay = 130ms; });
    setCommandFault(ks::CmdID::programFlash, [](auto &f) { f.answerDelay = 60ms; });
    ks::McfwuTimings once = fastBootloaderTimings();
    once.eraseAttempts = 1;
    once.programAttempts = 1;
    // One connection per socket: the old one lets go before the new one takes over.
    bootloader.reset();
    bootloader = std::make_unique<ks::MCFWU>(*socket, once, ks::CancelToken());

    EXPECT_EQ(failureOf(bootloader->eraseFlash(kSid)),
              sim::onBlock(QStringLiteral("TimeoutException: ERASE_FLASH to 127.0.1.30 timed out")));
    // The erase answer arrives while PROGRAM_FLASH waits for its own.
    const QByteArray data = QByteArray::fromHex("ffffffff1800") + QByteArray(24, '\x5a');
    // The stray erase answer must be skipped: the frame returned is the PROGRAM_FLASH answer.
    const ks::ResponseFrame response = runUntilDone(bootloader->programFlash(kSid, data));
    EXPECT_EQ(response.cmd(), ks::CmdID::programFlash);
}

TEST_F(McfwuTest, ClosingGivesTheSocketBackToCnap) {
    // The MCFWU puts the socket into bootloader mode; close must undo that and log the
    // controller's closing.
    EXPECT_TRUE(socket->isBootloader());
    bootloader->close();
    EXPECT_FALSE(socket->isBootloader());
    EXPECT_TRUE(log.contains(QStringLiteral("CONFIG Socketcontroller closed")));
}

struct ProbeCase {
    const char *name;
    std::function<void(sim::BootloaderIdentity &)> identity;
    QString expected;
};

TEST_F(McfwuTest, TheScannerProbeBuildsABootloaderDevice) {
    const ProbeCase cases[] = {
        {"header 6", [](sim::BootloaderIdentity &) {}, sim::onBlock(QStringLiteral("[127.0.1.30 (IPv4), 2b:0c:00:1e, 1.4.2, 1a2b]"))},
        {"header 5 has no SID", [](sim::BootloaderIdentity &b) { b.headerVersion = 5; },
         sim::onBlock(QStringLiteral("[127.0.1.30 (IPv4), 2b:0c:00:1e, 1.4.2, 1a2b]"))},
        {"transport bytes",
         [](sim::BootloaderIdentity &b) {
             b.transportBytes = QByteArray::fromHex("0a000005001a2b0c");
             b.devTypeId = 0x000b;
             b.blMajor = 2;
         },
         QStringLiteral("[10.0.0.5 (IPv4), 00:1a:2b:0c, 2.4.2, 000b]")},
        {"type id 0x1234", [](sim::BootloaderIdentity &b) { b.devTypeId = 0x1234; },
         sim::onBlock(QStringLiteral("[127.0.1.30 (IPv4), 2b:0c:00:1e, 1.4.2, 1234]"))},
    };
    // The probe works on the socket directly, so the fixture's MCFWU is released first.
    bootloader.reset();
    for (const auto &c : cases) {
        sim::DeviceIdentity identity = device().identity();
        // The identity is reset to its defaults before each change, so no case inherits the
        // previous case's changes.
        identity.bootloader = sim::BootloaderIdentity{};
        device().setIdentity(identity);
        setIdentity(c.identity);
        // Header version 5 carries no SID, yet it prints the same text as version 6 because the
        // text holds no SID. In the transport-bytes case, the address and MAC come from those
        // bytes rather than from the socket.
        EXPECT_EQ(runUntilDone(socket->getBootloaderDevice(200ms))->toString(), c.expected) << c.name;
        // The probe must leave the socket out of bootloader mode, as close does.
        EXPECT_FALSE(socket->isBootloader()) << c.name;
    }
}

TEST_F(McfwuTest, BootInformationWithoutSidFailsWhereTheSidIsNeeded) {
    setIdentity([](sim::BootloaderIdentity &b) { b.headerVersion = 5; });
    const ks::BootInfo info = runUntilDone(bootloader->readBootInfo(1, {}, 200ms));
    // With header version 5 the SID is an empty optional, not zero.
    EXPECT_FALSE(info.header.sid);
    try {
        // sidOf must throw rather than fall back to some value.
        bootloader->sidOf(info);
        FAIL() << "an SID was made up";
    } catch (const ks::LoaderException &failure) {
        EXPECT_EQ(failure.toString(),
                  sim::onBlock(QStringLiteral("LoaderException for 127.0.1.30: Boot information holds no SID")));
    }
}

TEST_F(McfwuTest, BadBootInformationFailsTheRead) {
    // Each case breaks one part of the boot information: the boot transport, the transport kind,
    // the text encoding, or a network transport too short to hold an address.
    const std::pair<const char *, std::function<void(sim::BootloaderIdentity &)>> cases[] = {
        {"boot transport 3", [](sim::BootloaderIdentity &b) { b.bootTransport = 3; }},
        {"unknown transport kind", [](sim::BootloaderIdentity &b) { b.transportKind = 5; }},
        {"text not UTF-8", [](sim::BootloaderIdentity &b) { b.text = "\xff\xfe\xfd\xfc"; }},
        {"short network transport", [](sim::BootloaderIdentity &b) { b.transportBytes = QByteArray("\x0a\x00", 2); }},
    };
    for (const auto &[name, change] : cases) {
        sim::DeviceIdentity identity = device().identity();
        identity.bootloader = sim::BootloaderIdentity{};
        device().setIdentity(identity);
        setIdentity(change);
        // Each malformed identity must make readBootInfo throw, even with one attempt and a 200 ms
        // wait.
        EXPECT_THROW(runUntilDone(bootloader->readBootInfo(1, {}, 200ms)), ks::Exception) << name;
    }
}

} // namespace
