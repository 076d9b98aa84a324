#pragma once

#include "ks_firmware_loader/src/async/broadcast_stream.h"
#include "ks_firmware_loader/src/cnap/datagram.h"
#include "ks_firmware_loader/src/http/http_client.h"
#include "ks_firmware_loader/src/models/cnap_cfg.h"
#include "ks_firmware_loader/src/models/ks_device.h"
#include "ks_firmware_loader/src/cnap/udp_socket.h"

#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QObject>
#include <QUdpSocket>

#include <chrono>
#include <memory>

namespace ks {

enum class CNAPQueryType { who, cfg };

// The query's text as it goes on the wire: "#WHO[];" or "#CFG[G0];".
QByteArray queryText(CNAPQueryType type);

// How a socket is taken from the pool: the pool's retry, and a token that ends the wait.
struct SocketOptions {
    RetryOptions portRetry = UDPSocketPurse::kAcquireRetry;
    CancelToken token;
};

struct CnapTimeouts {
    std::chrono::milliseconds query{3000};
    HttpTimeouts web;
};

// One pooled UDP socket talking to one device: CNAP queries on port 7262, or bootloader frames
// on port 7263 while a bootloader connection owns it. Only datagrams from the device's own
// address count as its answers.
class CNAPSocket {
public:
    static constexpr quint16 kCnapPort = 7262;
    static constexpr quint16 kBootloaderPort = 7263;

    static QCoro::Task<std::unique_ptr<CNAPSocket>> connect(QHostAddress address, SocketOptions options);
    static QCoro::Task<std::unique_ptr<CNAPSocket>> connect(QHostAddress address) {
        return connect(std::move(address), SocketOptions());
    }
    // Returns the port to the pool if the owner has not closed the socket.
    ~CNAPSocket();

    const QHostAddress &address() const { return address_; }
    quint16 localPort() const;

    bool isBootloader() const { return isBootloader_; }
    void setBootloader(bool bootloader) { isBootloader_ = bootloader; }

    // Queues the bytes; everything queued before the socket's next write goes out as one datagram.
    void send(const QByteArray &bytes);

    // Every datagram received, whoever sent it.
    BroadcastStream<Datagram> &stream() { return received_; }

    // WHO, then CFG; when CFG fails, the information page; when that fails too, no version.
    QCoro::Task<KSDevicePtr> getDevice(CnapTimeouts timeouts = {});
    QCoro::Task<CNAPCfg> getDeviceFromWebScrub(HttpTimeouts timeouts = {});
    // The device as its bootloader describes itself, from one boot-information read.
    QCoro::Task<KSDevicePtr> getBootloaderDevice(std::chrono::milliseconds timeout = std::chrono::seconds(3));

    // Sends one query and returns the device's first datagram after it; fails with
    // TimeoutException(<dotted address>) when none comes in time.
    QCoro::Task<Datagram> sendRcv(CNAPQueryType query, std::chrono::milliseconds timeout);

    // Returns the port to the pool; the socket then sends and receives nothing.
    void close();

    CNAPSocket(const CNAPSocket &) = delete;
    CNAPSocket &operator=(const CNAPSocket &) = delete;

private:
    CNAPSocket(QHostAddress address, std::unique_ptr<QUdpSocket> socket);

    void receivePending();
    void writeQueued();
    bool isFromDevice(const Datagram &datagram) const;

    QHostAddress address_;
    // Context of the queued write and the receive handler: it dies with this object, so neither
    // can reach it afterwards, even while the pool still holds the closed socket.
    QObject context_;
    std::unique_ptr<QUdpSocket> socket_;
    BroadcastStream<Datagram> received_;
    bool isBootloader_ = false;
    QByteArray txBuffer_;
    bool writeRequested_ = false;
};

} // namespace ks
