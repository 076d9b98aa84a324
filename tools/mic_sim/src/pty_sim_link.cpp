/*
 * Connects the simulated microphone to a pseudo-terminal. replug() opens a new master, makes both
 * ends raw and keeps its own descriptor on the slave. A QSocketNotifier watches the master and
 * passes what it reads to onReceived. write() sends to the master; unplug() closes everything,
 * after which isConnected() is false and writes are ignored. The destructor unplugs.
 */
#include "tools/mic_sim/src/pty_sim_link.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace micsim {

namespace {

constexpr int kReadBlock = 4096;

} // namespace

PtySimLink::PtySimLink() { replug(); }

PtySimLink::~PtySimLink() { unplug(); }

void PtySimLink::replug() {
    // Closes any earlier terminal first, so each replug hangs up the old one and gives a new path.
    unplug();
    masterFd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (masterFd_ < 0 || ::grantpt(masterFd_) != 0 || ::unlockpt(masterFd_) != 0) {
        throw std::runtime_error("No pseudo-terminal available");
    }
    // After unlockpt, ptsname gives the slave's path, which clients open and path() reports. The
    // master is then made non-blocking, so readMaster's loop ends when no data is left instead of
    // blocking the event loop.
    path_ = QString::fromLocal8Bit(::ptsname(masterFd_));
    ::fcntl(masterFd_, F_SETFL, ::fcntl(masterFd_, F_GETFL) | O_NONBLOCK);
    termios settings{};
    ::tcgetattr(masterFd_, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(masterFd_, TCSANOW, &settings);
    // If this open fails, slaveHoldFd_ stays at -1 and the link is still set up.
    slaveHoldFd_ = ::open(path_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slaveHoldFd_ >= 0) {
        ::tcgetattr(slaveHoldFd_, &settings);
        ::cfmakeraw(&settings);
        ::tcsetattr(slaveHoldFd_, TCSANOW, &settings);
    }
    // The previous notifier was destroyed in unplug, before its descriptor was closed.
    notifier_ = std::make_unique<QSocketNotifier>(masterFd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readMaster(); });
}

void PtySimLink::readMaster() {
    QByteArray received;
    char block[kReadBlock];
    ssize_t got = 0;
    // Reads 4096-byte blocks until read returns 0 or -1, so everything available arrives in a
    // single onReceived call.
    while ((got = ::read(masterFd_, block, sizeof(block))) > 0) {
        received.append(block, got);
    }
    // If onReceived is not set, the data is dropped.
    if (!received.isEmpty() && onReceived) {
        onReceived(received);
    }
}

void PtySimLink::write(const QByteArray &bytes) {
    if (isConnected()) {
        // A full terminal buffer drops the rest, as a line without flow control would.
        [[maybe_unused]] const ssize_t written = ::write(masterFd_, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
}

// The duplicate is close-on-exec and must be closed by whoever takes it. Returns -1 when
// unplugged.
int PtySimLink::duplicateWriteEnd() const { return isConnected() ? ::fcntl(masterFd_, F_DUPFD_CLOEXEC, 0) : -1; }

void PtySimLink::unplug() {
    // The notifier is removed before the descriptors close, so it never watches a closed one.
    notifier_.reset();
    if (slaveHoldFd_ >= 0) {
        ::close(slaveHoldFd_);
        slaveHoldFd_ = -1;
    }
    if (masterFd_ >= 0) {
        ::close(masterFd_);
        masterFd_ = -1;
    }
}

} // namespace micsim
