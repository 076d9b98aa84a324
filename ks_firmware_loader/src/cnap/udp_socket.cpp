/*
 * Hands out pooled UDP ports as bound sockets and takes them back. aquireSocket calls takeSocket;
 * when refused, it queues a shared Waiter and sleeps in waitForPort until the retry delay passes,
 * the token is cancelled, or giveBack hands the waiter a port and wakes it. On the next try,
 * takeSocket uses the handed-over port before the free list. leaveLine takes the waiter out of the
 * line on each way out and passes on any port it still holds, so a cancelled caller keeps no port.
 */
#include "ks_firmware_loader/src/cnap/udp_socket.h"

#include "ks_firmware_loader/src/async/completer.h"
#include "ks_firmware_loader/src/async/exceptions.h"

#include <QNetworkProxy>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace ks {

// A caller in line for a port: the port handed to it, and the wake-up of its current wait.
struct UDPSocketPurse::Waiter {
    // Set by giveBack while the caller waits in line; takeSocket uses and clears it ahead of the
    // free list.
    std::optional<quint16> port;
    // Replaced at the start of each wait, so giveBack completes the Completer of the caller's
    // latest wait.
    Completer<> wake;
};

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
    const auto waiter = std::make_shared<Waiter>();
    try {
        // With maxAttempts 10, the tenth refused try rethrows its error instead of waiting again.
        for (int failed = 1;; ++failed) {
            throwIfCancelled(token);
            try {
                std::unique_ptr<QUdpSocket> socket = takeSocket(*waiter);
                leaveLine(waiter);
                co_return socket;
            } catch (const Exception &) {
                if (failed >= retry.maxAttempts) {
                    throw;
                }
            }
            // The waiter joins the line once and keeps its place across retries, so an early
            // caller stays ahead of later ones.
            if (std::find(waiters_.begin(), waiters_.end(), waiter) == waiters_.end()) {
                waiters_.push_back(waiter);
            }
            co_await waitForPort(waiter, retryDelay(retry, failed, systemRandom()), token);
        }
    } catch (...) {
        // On a cancel or a final failure, the waiter still leaves the line before the error passes
        // up.
        leaveLine(waiter);
        throw;
    }
}

std::unique_ptr<QUdpSocket> UDPSocketPurse::takeSocket(Waiter &waiter) {
    if (!waiter.port && freePorts_.empty()) {
        throw Exception(QStringLiteral("No more ports"));
    }
    quint16 port = 0;
    if (waiter.port) {
        // Cleared here, so a failed bind below returns the port to the free list instead of giving
        // it to this waiter again.
        port = *std::exchange(waiter.port, std::nullopt);
    } else {
        port = freePorts_.front();
        freePorts_.pop_front();
    }
    auto socket = std::make_unique<QUdpSocket>();
    // Devices are on the local network: looking up the system's proxy for each socket costs more
    // than the whole conversation.
    socket->setProxy(QNetworkProxy::NoProxy);
    if (!socket->bind(QHostAddress::AnyIPv4, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        // The port goes to the end of the free list, and aquireSocket may try again.
        freePorts_.push_back(port);
        throw Exception(socket->errorString());
    }
    return socket;
}

QCoro::Task<> UDPSocketPurse::waitForPort(std::shared_ptr<Waiter> waiter, std::chrono::milliseconds delay,
                                          const CancelToken &token) {
    Completer<> woken;
    waiter->wake = woken;
    // A port given to the waiter before this wait began needs no sleep.
    if (waiter->port) {
        co_return;
    }
    QTimer retryDelay;
    retryDelay.setSingleShot(true);
    // The timer, the cancel watch and giveBack all complete this one Completer, and the first of
    // them ends the wait.
    QObject::connect(&retryDelay, &QTimer::timeout, [woken]() mutable { woken.complete(); });
    const CancelWatch watch(token,
                            [woken]() mutable { woken.completeError(std::make_exception_ptr(CancelledException())); });
    retryDelay.start(delay);
    co_await woken;
}

void UDPSocketPurse::releaseSocket(std::unique_ptr<QUdpSocket> socket) {
    // Read while the socket is still bound.
    const quint16 port = socket->localPort();
    socket->close();
    // The socket may be releasing from inside one of its own signals.
    socket.release()->deleteLater();
    giveBack(port);
}

void UDPSocketPurse::giveBack(quint16 port) {
    if (waiters_.empty()) {
        freePorts_.push_back(port);
        return;
    }
    // The longest waiting caller leaves the line and gets the port directly, so the port never
    // reaches the free list.
    const std::shared_ptr<Waiter> first = waiters_.front();
    waiters_.pop_front();
    first->port = port;
    first->wake.complete();
}

void UDPSocketPurse::leaveLine(const std::shared_ptr<Waiter> &waiter) {
    std::erase(waiters_, waiter);
    // A port handed over while the caller was being cancelled goes on to the next one.
    if (waiter->port) {
        giveBack(*std::exchange(waiter->port, std::nullopt));
    }
}

} // namespace ks
