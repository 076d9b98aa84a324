#pragma once

#include "ks_firmware_loader/src/async/cancellation.h"
#include "ks_firmware_loader/src/async/retry.h"

#include <QUdpSocket>

#include <deque>
#include <memory>

namespace ks {

// The process-wide pool of local UDP ports that every CNAP and bootloader conversation draws
// from. Ports come from the front of the free list and go back to its end, unless a caller is
// waiting for one: then the caller that has waited longest gets it at once.
class UDPSocketPurse {
public:
    static constexpr quint16 kFirstPort = 57243;
    static constexpr int kPortCount = 100;
    static constexpr RetryOptions kAcquireRetry{10, std::chrono::milliseconds(200), 0.25, std::chrono::seconds(30)};

    static UDPSocketPurse &instance();

    // A socket bound to any IPv4 address on a pooled port, with no proxy. With no port free,
    // waits in line for the next port given back, for at most the retry's attempts and delays;
    // then fails with "No more ports" or the last bind error. A cancel ends the wait at once, and
    // no port is taken after it.
    QCoro::Task<std::unique_ptr<QUdpSocket>> aquireSocket(RetryOptions retry, CancelToken token);
    QCoro::Task<std::unique_ptr<QUdpSocket>> aquireSocket() { return aquireSocket(kAcquireRetry, CancelToken()); }

    // Closes the socket and hands its port to the longest waiting caller, or puts it at the end
    // of the free list.
    void releaseSocket(std::unique_ptr<QUdpSocket> socket);

    const std::deque<quint16> &freePorts() const { return freePorts_; }
    quint16 firstPort() const { return firstPort_; }

    // Moves the pool to the 100 ports from firstPort, so that two test runs on one machine never
    // share a port. Only while every port is free (StateError otherwise).
    void moveTo(quint16 firstPort);

    UDPSocketPurse(const UDPSocketPurse &) = delete;
    UDPSocketPurse &operator=(const UDPSocketPurse &) = delete;

private:
    struct Waiter;

    UDPSocketPurse();

    std::unique_ptr<QUdpSocket> takeSocket(Waiter &waiter);
    QCoro::Task<> waitForPort(std::shared_ptr<Waiter> waiter, std::chrono::milliseconds delay,
                              const CancelToken &token);
    void giveBack(quint16 port);
    void leaveLine(const std::shared_ptr<Waiter> &waiter);

    void fill();

    quint16 firstPort_ = kFirstPort;
    std::deque<quint16> freePorts_;
    // Callers refused a port, longest waiting first.
    std::deque<std::shared_ptr<Waiter>> waiters_;
};

} // namespace ks
