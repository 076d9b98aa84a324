/*
 * Drives the simulated device in bootloader mode over UDP with a BootloaderClient and checks its
 * answers to boot-info, erase, program, CRC and reset requests, including the exact framed bytes
 * of one answer. Each test starts the device in SetUp and may first change its identity or fault
 * settings. It then reads back the device's log of requests, its flash image and its mode. The
 * faults cover lost, dropped and altered answers, malformed frames, and a device that stops after
 * a set number of program frames.
 */
#include "tools/device_sim/src/bootloader_codes.h"
#include "tools/device_sim/src/bootloader_crc.h"
#include "tools/device_sim/src/little_endian.h"
#include "tools/device_sim/src/loopback_block.h"
#include "tools/device_sim/src/firmware_image_builder.h"
#include "tools/device_sim/src/simulated_device.h"

#include <gtest/gtest.h>

#include "bootloader_client.h"
#include "wait_until.h"

using testing_support::Answer;
using testing_support::BootloaderClient;
using namespace std::chrono_literals;
namespace command = sim::BootloaderCommand;
namespace status = sim::BootloaderStatus;

namespace {

// The device's address on the loopback block in use; the exact-bytes test holds this address only
// on block 1.
const QHostAddress deviceAddress{sim::onBlock(QStringLiteral("127.0.1.211"))};
// The SID the device accepts with its default identity. Erase, program, CRC and reset requests
// carry it, while boot-info requests here use sim::unknownSid or another SID.
constexpr quint16 deviceSid = 0x5a17;
// The number of 24-byte records per program frame, so 45 records are sent as 20, 20 and 5.
constexpr int recordsPerFrame = 20;

// The trailer as READ_PROGRAM_CRC carries it: the end field replaced by the program's length.
QByteArray crcRequest(const QByteArray &trailer, quint32 length) {
    // The trailer is ten bytes: its first four are kept, the next four give way to the length, and
    // the last two, the CRC, end the request. For 45 records the length is 1080.
    QByteArray data = trailer.left(4);
    sim::appendLe32(data, length);
    return data + trailer.right(2);
}

QByteArray programData(const QByteArray &records) {
    // Program data is four 0xFF bytes, which the device requires as a marker, then the count of
    // record bytes as a little-endian 16-bit value, then the records. One record gives FF FF FF FF
    // 18 00 followed by 24 bytes.
    QByteArray data(4, '\xFF');
    sim::appendLe16(data, static_cast<quint16>(records.size()));
    return data + records;
}

class BootloaderResponderTest : public testing::Test {
protected:
    void SetUp() override {
        // The mode is set before start, so the first request already meets the bootloader.
        device.setMode(sim::DeviceMode::bootloader);
        device.start();
    }

    void setIdentity(const sim::BootloaderIdentity &bootloader) {
        // Only the bootloader part is set; the rest of the identity is default-constructed.
        sim::DeviceIdentity identity;
        identity.bootloader = bootloader;
        device.setIdentity(identity);
    }

    void setCommandFaults(quint8 code, const sim::BootloaderCommandFaults &commandFaults) {
        // Replaces all bootloader faults with ones for this single command, so faults set earlier
        // are dropped.
        sim::BootloaderFaults faults;
        faults.commands.insert(code, commandFaults);
        device.setBootloaderFaults(faults);
    }

    std::optional<quint8> statusOf(quint16 sid, quint8 code, const QByteArray &data = {}) {
        const std::optional<Answer> answer = client.ask(sid, code, data);
        // nullopt when no answer came back, which the fault tests use to detect lost answers.
        return answer ? std::optional<quint8>(answer->status) : std::nullopt;
    }

    sim::SimulatedDevice device{deviceAddress};
    // The client talks to the device's address; both live as long as the test.
    BootloaderClient client{deviceAddress};
};

TEST_F(BootloaderResponderTest, ReadBootInfoRoundTripHasTheExactBytes) {
    if (sim::loopbackBlockNumber() != 1) {
        GTEST_SKIP() << "the exact bytes hold the device's address on the default loopback block";
    }
    // The framed boot-info request from the framing test, sent as raw bytes.
    client.send(QByteArray::fromHex("01ffff1001bddc04"));

    const std::optional<QNetworkDatagram> answer = client.next();

    ASSERT_TRUE(answer);
    // 01 00 "KSBL" 06 01 04 02 2b1a 175a 0001 08 7f0001d3 2b0c0001, CRC 0xda7c, with the link bytes escaped.
    EXPECT_EQ(answer->data().toHex(' '),
              "01 10 01 00 4b 53 42 4c 06 10 01 10 04 02 2b 1a 17 5a 00 10 01 08 7f 00 10 01 d3 "
              "2b 0c 00 10 01 7c da 04");
    EXPECT_EQ(answer->senderAddress(), deviceAddress);
    EXPECT_EQ(answer->senderPort(), 7263);
    // The log keeps the raw datagram as well as the parsed fields and the results of the frame and
    // CRC checks.
    ASSERT_EQ(device.bootloaderRequests().size(), 1);
    const sim::BootloaderRequest &request = device.bootloaderRequests().first();
    EXPECT_TRUE(request.wellFormed);
    EXPECT_TRUE(request.crcMatches);
    EXPECT_EQ(request.sid, 0xFFFF);
    EXPECT_EQ(request.command, command::readBootInfo);
    EXPECT_TRUE(request.data.isEmpty());
    EXPECT_EQ(request.datagram, QByteArray::fromHex("01ffff1001bddc04"));
}

TEST_F(BootloaderResponderTest, HeaderVersionFiveLeavesSidAndBootStateZero) {
    sim::BootloaderIdentity bootloader;
    bootloader.headerVersion = 5;
    bootloader.transportKind = sim::BootloaderIdentity::serialTransport;
    bootloader.transportBytes = QByteArray::fromHex("00c20100");
    setIdentity(bootloader);

    // Version 5 leaves the SID and boot state bytes zero, and the transport bytes 00 c2 01 00 end
    // the answer.
    const std::optional<Answer> answer = client.ask(sim::unknownSid, command::readBootInfo);

    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->data.toHex(' '), "4b 53 42 4c 05 01 04 02 2b 1a 00 00 00 00 02 00 c2 01 00");
}

TEST_F(BootloaderResponderTest, HeaderVersionSixCarriesSidAndBootTransport) {
    sim::BootloaderIdentity bootloader;
    bootloader.sid = 0x1234;
    bootloader.bootTransport = 2;
    setIdentity(bootloader);

    const std::optional<Answer> answer = client.ask(0x0001, command::readBootInfo);

    ASSERT_TRUE(answer);
    // From offset 10 the answer holds the SID little-endian, 34 12 for 0x1234.
    EXPECT_EQ(answer->data.mid(10, 5).toHex(' '), "34 12 00 02 08");
}

TEST_F(BootloaderResponderTest, ForeignSidAndCorruptedRequestAreRefused) {
    EXPECT_EQ(statusOf(0x1234, command::eraseFlash), status::badSid);
    // The unknown SID is refused for reserve, though boot-info requests accept it.
    EXPECT_EQ(statusOf(sim::unknownSid, command::reserveDevice), status::badSid);

    QByteArray corrupted = BootloaderClient::requestDatagram(deviceSid, command::eraseFlash);
    // Byte 3 carries the command; changing it after the CRC was computed makes the CRC fail, and
    // the answer echoes the changed command.
    corrupted[3] = static_cast<char>(command::programFlash);
    client.send(corrupted);
    const std::optional<QNetworkDatagram> datagram = client.next();
    ASSERT_TRUE(datagram);
    const std::optional<Answer> answer = BootloaderClient::unpack(datagram->data());
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->command, command::programFlash);
    EXPECT_EQ(answer->status, status::crcError);

    // A command code the device does not know is refused as a bad command.
    EXPECT_EQ(statusOf(deviceSid, 0x07), status::badCommand);
}

TEST_F(BootloaderResponderTest, BootloaderTwoIgnoresEraseAndProgramUntilReserved) {
    sim::BootloaderIdentity bootloader;
    bootloader.blMajor = 2;
    setIdentity(bootloader);
    const QByteArray oneRecord = programData(QByteArray(24, 'x'));

    // Major version 2 ignores erase and program until a reserve has succeeded; after that both are
    // accepted.
    EXPECT_EQ(statusOf(deviceSid, command::eraseFlash), status::commandIgnored);
    EXPECT_EQ(statusOf(deviceSid, command::programFlash, oneRecord), status::commandIgnored);
    EXPECT_EQ(statusOf(deviceSid, command::reserveDevice), status::ok);
    EXPECT_EQ(statusOf(deviceSid, command::eraseFlash), status::ok);
    EXPECT_EQ(statusOf(deviceSid, command::programFlash, oneRecord), status::ok);
}

TEST_F(BootloaderResponderTest, ProgrammedRecordsGiveTheTrailerCrc) {
    const sim::FirmwareImageBuilder firmware = sim::FirmwareImageBuilder().records(45);
    const QByteArray file = firmware.build();
    // 45 records of 24 bytes plus a 10-byte trailer, whose last two bytes are the CRC the device
    // must report.
    ASSERT_EQ(file.size(), 45 * 24 + 10);

    EXPECT_EQ(statusOf(deviceSid, command::eraseFlash), status::ok);
    for (int record = 0; record < 45; record += recordsPerFrame) {
        const QByteArray records = file.mid(record * 24, qMin(recordsPerFrame, 45 - record) * 24);
        EXPECT_EQ(statusOf(deviceSid, command::programFlash, programData(records)), status::ok);
    }
    const std::optional<Answer> crc =
        client.ask(deviceSid, command::readProgramCrc, crcRequest(file.right(10), 45 * 24));

    ASSERT_TRUE(crc);
    EXPECT_EQ(crc->status, status::ok);
    EXPECT_EQ(crc->data, file.right(2));
    // The flash holds exactly the records, with the trailer left out.
    EXPECT_EQ(device.flashImage(), file.left(45 * 24));
    EXPECT_TRUE(device.programmed());
}

TEST_F(BootloaderResponderTest, ProgramCrcRunsOverTheRequestedLengthWithErasedFlashBeyondTheRecords) {
    const sim::FirmwareImageBuilder firmware = sim::FirmwareImageBuilder().records(2);
    EXPECT_EQ(statusOf(deviceSid, command::eraseFlash), status::ok);
    EXPECT_EQ(statusOf(deviceSid, command::programFlash, programData(firmware.recordBytes())), status::ok);
    const auto crcOver = [&](quint32 length) {
        return client.ask(deviceSid, command::readProgramCrc, crcRequest(firmware.trailer(), length));
    };

    // 48 bytes are the two records, so the trailer's CRC comes back. 256 more bytes add erased
    // 0xFF flash to the CRC, and 24 covers only the first record. A length far past the flash and
    // a request one byte short of ten are both refused.
    EXPECT_EQ(crcOver(48)->data, firmware.trailer().right(2));
    QByteArray longer;
    sim::appendLe16(longer, sim::bootloaderCrc16(firmware.recordBytes() + QByteArray(256, '\xFF')));
    EXPECT_EQ(crcOver(48 + 256)->data, longer);
    EXPECT_NE(crcOver(24)->data, firmware.trailer().right(2));
    EXPECT_EQ(crcOver(0x7FFFFFFF)->status, status::recordLengthError);
    EXPECT_EQ(statusOf(deviceSid, command::readProgramCrc, firmware.trailer().left(9)), status::recordLengthError);
}

TEST_F(BootloaderResponderTest, ResetRunIsConfirmedBeforeTheRestartWhenAsked) {
    sim::BootloaderFaults faults;
    faults.answerResetRun = true;
    device.setBootloaderFaults(faults);
    // holdRestart keeps the device in restarting until releaseRestart, so the mode can be checked
    // between the answer and the restart.
    device.holdRestart();

    EXPECT_EQ(statusOf(deviceSid, command::resetRun), status::ok);
    EXPECT_EQ(device.mode(), sim::DeviceMode::restarting);
    device.releaseRestart();
    EXPECT_TRUE(testing_support::waitUntil([this] { return device.mode() == sim::DeviceMode::application; }));
}

TEST_F(BootloaderResponderTest, WrongCrcFileDoesNotMatchAndBadRecordCountsAreRefused) {
    const sim::FirmwareImageBuilder firmware = sim::FirmwareImageBuilder().records(2).wrongCrc();
    // The wrong CRC shows only when the CRC is read; programming itself still succeeds.
    EXPECT_EQ(statusOf(deviceSid, command::programFlash, programData(firmware.recordBytes())), status::ok);
    const std::optional<Answer> crc =
        client.ask(deviceSid, command::readProgramCrc, crcRequest(firmware.trailer(), 48));
    ASSERT_TRUE(crc);
    EXPECT_NE(crc->data, firmware.trailer().right(2));

    QByteArray shortCount = programData(QByteArray(48, 'x'));
    // The count says 24 while 48 bytes follow, 25 bytes are not whole records, and a zero first
    // byte breaks the marker. None of the three is written, as the flash image below shows.
    shortCount[4] = 24;
    EXPECT_EQ(statusOf(deviceSid, command::programFlash, shortCount), status::recordLengthError);
    EXPECT_EQ(statusOf(deviceSid, command::programFlash, programData(QByteArray(25, 'x'))), status::recordLengthError);
    QByteArray noMarker = programData(QByteArray(24, 'x'));
    noMarker[0] = 0;
    EXPECT_EQ(statusOf(deviceSid, command::programFlash, noMarker), status::recordLengthError);
    EXPECT_EQ(device.flashImage(), firmware.recordBytes());
}

TEST_F(BootloaderResponderTest, AFrameSentAgainAfterItsAnswerWasLostIsWrittenOnce) {
    const QByteArray records = sim::FirmwareImageBuilder().records(2).recordBytes();
    sim::BootloaderCommandFaults lose;
    lose.loseFirstAnswers = 1;
    setCommandFaults(command::programFlash, lose);

    // The first answer is lost, so the client sees none and sends the same frame again. The repeat
    // is answered but not written a second time, leaving flash with the two records once while the
    // log has all three requests.
    EXPECT_EQ(statusOf(deviceSid, command::programFlash, programData(records.left(24))), std::nullopt);
    EXPECT_EQ(statusOf(deviceSid, command::programFlash, programData(records.left(24))), status::ok);
    EXPECT_EQ(statusOf(deviceSid, command::programFlash, programData(records.mid(24))), status::ok);

    EXPECT_EQ(device.flashImage(), records);
    EXPECT_EQ(device.bootloaderRequests().size(), 3);
}

TEST_F(BootloaderResponderTest, DroppedAnswersComeBackOnTheThirdAttempt) {
    sim::BootloaderCommandFaults faults;
    faults.dropFirstAnswers = 2;
    setCommandFaults(command::readBootInfo, faults);

    // Dropped answers still count as logged requests, so all three attempts are counted.
    EXPECT_FALSE(client.ask(sim::unknownSid, command::readBootInfo).has_value());
    EXPECT_FALSE(client.ask(sim::unknownSid, command::readBootInfo).has_value());
    EXPECT_TRUE(client.ask(sim::unknownSid, command::readBootInfo).has_value());
    EXPECT_EQ(device.bootloaderRequests().size(), 3);
}

TEST_F(BootloaderResponderTest, AnswerFaultsChangeEchoStatusAndCrc) {
    sim::BootloaderCommandFaults faults;
    faults.forceStatus = status::commandIgnored;
    faults.echoCommand = command::eraseFlash;
    setCommandFaults(command::reserveDevice, faults);
    const std::optional<Answer> answer = client.ask(deviceSid, command::reserveDevice);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->command, command::eraseFlash);
    EXPECT_EQ(answer->status, status::commandIgnored);

    // faults is reset so that only corruptCrc applies: the answer still unframes, but its CRC
    // makes unpack fail.
    faults = {};
    faults.corruptCrc = true;
    setCommandFaults(command::reserveDevice, faults);
    client.send(BootloaderClient::requestDatagram(deviceSid, command::reserveDevice));
    const std::optional<QNetworkDatagram> corrupt = client.next();
    ASSERT_TRUE(corrupt);
    EXPECT_TRUE(sim::BootloaderFraming::unframe(corrupt->data()).has_value());
    EXPECT_FALSE(BootloaderClient::unpack(corrupt->data()).has_value());

    sim::BootloaderFaults malformed;
    malformed.malformedFrames = true;
    // With malformedFrames the answer cannot even be unframed.
    device.setBootloaderFaults(malformed);
    client.send(BootloaderClient::requestDatagram(deviceSid, command::reserveDevice));
    const std::optional<QNetworkDatagram> garbage = client.next();
    ASSERT_TRUE(garbage);
    EXPECT_FALSE(sim::BootloaderFraming::unframe(garbage->data()).has_value());
}

TEST_F(BootloaderResponderTest, DeviceDiesAfterTheGivenNumberOfProgramFrames) {
    sim::BootloaderFaults faults;
    faults.dieAfterProgramFrames = 2;
    device.setBootloaderFaults(faults);
    const QByteArray oneRecord = programData(QByteArray(24, 'x'));

    EXPECT_EQ(statusOf(deviceSid, command::programFlash, oneRecord), status::ok);
    EXPECT_EQ(statusOf(deviceSid, command::programFlash, oneRecord), status::ok);
    // The device is dead right after the second program frame and answers nothing, not even
    // boot-info.
    EXPECT_EQ(device.mode(), sim::DeviceMode::dead);
    EXPECT_FALSE(client.ask(sim::unknownSid, command::readBootInfo).has_value());
}

} // namespace
