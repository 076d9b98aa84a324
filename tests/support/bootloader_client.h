/*
 * Sends framed bootloader requests over UDP to a simulated device and reads back its answers. A
 * request is the little-endian sid, a command byte and data, followed by a CRC-16 of those bytes,
 * and the whole is then framed. An answer is unframed, its trailing CRC is checked, and the rest
 * is split into command, status and data. ask sends a request and takes the next datagram on the
 * same socket as its reply, so one request at a time is in flight.
 */
#pragma once

#include "tools/device_sim/src/bootloader_crc.h"
#include "tools/device_sim/src/bootloader_framing.h"
#include "tools/device_sim/src/little_endian.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <chrono>
#include <optional>

#include "wait_until.h"

namespace testing_support {

// One unframed bootloader answer.
struct Answer {
    quint8 command = 0;
    quint8 status = 0;
    // The bytes between status and CRC; empty when the answer had exactly four bytes.
    QByteArray data;
};

// Talks to a simulated bootloader with plain datagrams, one request at a time.
class BootloaderClient {
public:
    explicit BootloaderClient(QHostAddress device) : device_(std::move(device)) {
        // Port 0 lets the system choose a free port; the device's answers come back to this
        // socket.
        socket_.bind(QHostAddress::AnyIPv4, 0);
    }

    static QByteArray requestDatagram(quint16 sid, quint8 command, const QByteArray &data = {}) {
        QByteArray bytes;
        sim::appendLe16(bytes, sid);
        bytes.append(static_cast<char>(command));
        bytes.append(data);
        // The CRC covers sid, command and data, and is appended little-endian after them before
        // framing.
        sim::appendLe16(bytes, sim::bootloaderCrc16(bytes));
        return sim::BootloaderFraming::frame(bytes);
    }

    // Every request goes to port 7263 on the given device.
    void send(const QByteArray &datagram) { socket_.writeDatagram(datagram, device_, 7263); }

    // The next datagram, or none within the time-out.
    std::optional<QNetworkDatagram> next(std::chrono::milliseconds timeout = std::chrono::milliseconds(1000)) {
        // Gives none when no datagram arrives within the time-out, one second by default.
        if (!waitUntil([this] { return socket_.hasPendingDatagrams(); }, timeout)) {
            return std::nullopt;
        }
        return socket_.receiveDatagram();
    }

    std::optional<Answer> ask(quint16 sid, quint8 command, const QByteArray &data = {}) {
        send(requestDatagram(sid, command, data));
        // Whatever datagram arrives next is taken as the answer; its sid is not compared with the
        // request's.
        const std::optional<QNetworkDatagram> datagram = next();
        if (!datagram) {
            return std::nullopt;
        }
        return unpack(datagram->data());
    }

    // Checks the framing and the CRC on the way; none when either is wrong.
    static std::optional<Answer> unpack(const QByteArray &datagram) {
        const std::optional<QByteArray> bytes = sim::BootloaderFraming::unframe(datagram);
        // Four bytes at least: command, status and the two CRC bytes.
        if (!bytes || bytes->size() < 4) {
            return std::nullopt;
        }
        const qsizetype crcOffset = bytes->size() - 2;
        // The CRC over everything before the last two bytes must equal those two bytes read
        // little-endian.
        if (sim::bootloaderCrc16(bytes->first(crcOffset)) != sim::readLe16(*bytes, crcOffset)) {
            return std::nullopt;
        }
        Answer answer;
        answer.command = static_cast<quint8>(bytes->at(0));
        answer.status = static_cast<quint8>(bytes->at(1));
        // With a 7-byte body, crcOffset is 5 and data is bytes 2 to 4.
        answer.data = bytes->sliced(2, crcOffset - 2);
        return answer;
    }

private:
    QHostAddress device_;
    QUdpSocket socket_;
};

} // namespace testing_support
