#include "ks_firmware_loader/src/cnap/udp_socket.h"

#include "ks_firmware_loader/src/async/exceptions.h"

namespace ks {

UDPSocketPurse::UDPSocketPurse() { fill(); }

void UDPSocketPurse::fill() {
    freePorts_.clear();
    for (int i = 0; i < kPortCount; ++i) {
        freePorts_.push_back(static_cast<quint16>(firstPort_ + i));
    }
}

void UDPSocketPurse::moveTo(quint16 firstPort) {
    if (freePorts_.size() != static_cast<std::size_t>(kPortCount)) {
        throw StateError(QStringLiteral("The port pool moves only while every port is free"));
    }
    firstPort_ = firstPort;
    fill();
}

UDPSocketPurse &UDPSocketPurse::instance() {
    static UDPSocketPurse singleton;
    return singleton;
}

QCoro::Task<std::unique_ptr<QUdpSocket>> UDPSocketPurse::aquireSocket(RetryOptions retry, CancelToken token) {
    const auto take = [this]() -> QCoro::Task<std::unique_ptr<QUdpSocket>> { co_return takeSocket(); };
    RetryPolicy policy(retry);
    policy.token = std::move(token);
    co_return co_await ks::retry(take, std::move(policy));
}

std::unique_ptr<QUdpSocket> UDPSocketPurse::takeSocket() {
    if (freePorts_.empty()) {
        throw Exception(QStringLiteral("No more ports"));
    }
    const quint16 port = freePorts_.front();
    freePorts_.pop_front();
    auto socket = std::make_unique<QUdpSocket>();
    if (!socket->bind(QHostAddress::AnyIPv4, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        freePorts_.push_back(port);
        throw Exception(socket->errorString());
    }
    return socket;
}

void UDPSocketPurse::releaseSocket(std::unique_ptr<QUdpSocket> socket) {
    freePorts_.push_back(socket->localPort());
    socket->close();
    // The socket may be releasing from inside one of its own signals.
    socket.release()->deleteLater();
}

} // namespace ks
