#include "ks_firmware_loader/src/cnap/cnap_socket.h"

#include "ks_firmware_loader/src/http/http_methods.h"
#include "ks_firmware_loader/src/bootloader/mcfwu.h"
#include "ks_firmware_loader/src/models/cnap_who.h"
#include "ks_firmware_loader/src/async/stream_wait.h"

#include "ks_firmware_loader/src/async/ready_queue.h"

#include <QNetworkDatagram>
#include <QPointer>

namespace ks {

namespace {

// The largest UDP payload over IPv4, so no datagram is ever cut short.
constexpr qint64 kMaxDatagramSize = 65507;

} // namespace

QByteArray queryText(CNAPQueryType type) {
    return type == CNAPQueryType::who ? QByteArrayLiteral("#WHO[];") : QByteArrayLiteral("#CFG[G0];");
}

QCoro::Task<std::unique_ptr<CNAPSocket>> CNAPSocket::connect(QHostAddress address, SocketOptions options) {
    auto socket = co_await UDPSocketPurse::instance().aquireSocket(options.portRetry, std::move(options.token));
    co_return std::unique_ptr<CNAPSocket>(new CNAPSocket(std::move(address), std::move(socket)));
}

CNAPSocket::CNAPSocket(QHostAddress address, std::unique_ptr<QUdpSocket> socket)
    : address_(std::move(address)), socket_(std::move(socket)) {
    // Direct, so every datagram is drained the moment it is signalled and none is lost.
    QObject::connect(
        socket_.get(), &QUdpSocket::readyRead, &context_, [this] { receivePending(); }, Qt::DirectConnection);
}

CNAPSocket::~CNAPSocket() { close(); }

quint16 CNAPSocket::localPort() const { return socket_ ? socket_->localPort() : 0; }

void CNAPSocket::receivePending() {
    // One datagram per signal, read with one call: with its size given, the socket asks the
    // system neither whether a datagram waits nor how long it is. Another one waiting signals again.
    const QNetworkDatagram datagram = socket_->receiveDatagram(kMaxDatagramSize);
    if (datagram.isValid()) {
        received_.add(Datagram{datagram.data(), datagram.senderAddress(), static_cast<quint16>(datagram.senderPort())});
    }
}

void CNAPSocket::send(const QByteArray &bytes) {
    txBuffer_.append(bytes);
    if (!socket_ || writeRequested_) {
        return;
    }
    writeRequested_ = true;
    // The write waits its turn among the loop's ready work; it is dropped if this socket has died.
    ReadyQueue::post([this, alive = QPointer<QObject>(&context_)] {
        if (alive) {
            writeQueued();
        }
    });
}

void CNAPSocket::writeQueued() {
    writeRequested_ = false;
    if (txBuffer_.isEmpty() || !socket_) {
        return;
    }
    const quint16 port = isBootloader_ ? kBootloaderPort : kCnapPort;
    // A refused write keeps the bytes for the next send.
    if (socket_->writeDatagram(txBuffer_, address_, port) > 0) {
        txBuffer_.clear();
    }
}

bool CNAPSocket::isFromDevice(const Datagram &datagram) const {
    return datagram.address.isEqual(address_, QHostAddress::ConvertV4MappedToIPv4);
}

QCoro::Task<Datagram> CNAPSocket::sendRcv(CNAPQueryType query, std::chrono::milliseconds timeout) {
    auto answer = firstWhere(
        received_, [this](const Datagram &datagram) { return isFromDevice(datagram); }, timeout, address_.toString());
    send(queryText(query));
    co_return co_await std::move(answer);
}

QCoro::Task<KSDevicePtr> CNAPSocket::getDevice(CnapTimeouts timeouts) {
    const CNAPWho who = CNAPWho::fromDatagram(co_await sendRcv(CNAPQueryType::who, timeouts.query));
    std::optional<CNAPCfg> cfg;
    try {
        cfg = CNAPCfg::fromDatagram(co_await sendRcv(CNAPQueryType::cfg, timeouts.query));
    } catch (const Exception &) {
    }
    if (!cfg) {
        try {
            cfg = co_await getDeviceFromWebScrub(timeouts.web);
        } catch (const Exception &) {
            cfg = CNAPCfg::fromIp();
        }
    }
    co_return CNAPDevice::from(who, *cfg);
}

QCoro::Task<CNAPCfg> CNAPSocket::getDeviceFromWebScrub(HttpTimeouts timeouts) {
    const HttpRequestOptions options{timeouts, {}};
    co_return CNAPCfg::fromWebScrub(co_await DeviceHttpMethods::getConfigVersionFromInfoPage(address_, options));
}

QCoro::Task<KSDevicePtr> CNAPSocket::getBootloaderDevice(std::chrono::milliseconds timeout) {
    MCFWU bootloader(*this);
    const std::function<void(int)> noRetryCallback;
    const BootInfo info = co_await bootloader.readBootInfo(1, noRetryCallback, timeout);
    bootloader.close();
    co_return BLDevice::from(info);
}

void CNAPSocket::close() {
    if (socket_) {
        QObject::disconnect(socket_.get(), nullptr, &context_, nullptr);
        UDPSocketPurse::instance().releaseSocket(std::move(socket_));
    }
}

} // namespace ks
