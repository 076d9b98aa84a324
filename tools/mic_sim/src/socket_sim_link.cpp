/*
 * Serves a Unix stream socket to one client at a time, driven by QSocketNotifiers on the Qt event
 * loop. The constructor binds and listens without blocking. acceptClient() keeps a new connection,
 * sends it kLinkAccepted, and watches it with readClient(). readClient() drains every pending byte
 * into one onReceived call and drops the client on hang-up or error. Connections that arrive while
 * a client is kept are accepted and closed at once, which the other side reads as a busy port. The
 * client descriptor is closed only in dropClient().
 */
#include "tools/mic_sim/src/socket_sim_link.h"

#include "tools/serial_standin/src/link_handshake.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace micsim {

namespace {

constexpr int kBacklog = 4;
constexpr int kReadBlock = 4096;

// errno is read when this is called, so it must be built before anything else, such as close, can
// change errno.
std::runtime_error failure(const QString &what) {
    return std::runtime_error(QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno))).toStdString());
}

} // namespace

SocketSimLink::SocketSimLink(const QString &socketPath) : path_(socketPath) {
    const QByteArray encoded = socketPath.toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path and its terminating NUL must fit in sun_path, so a path exactly as long as the
    // array is refused.
    if (static_cast<std::size_t>(encoded.size()) >= sizeof(address.sun_path)) {
        throw std::runtime_error("Socket path too long: " + encoded.toStdString());
    }
    std::memcpy(address.sun_path, encoded.constData(), static_cast<std::size_t>(encoded.size()) + 1);
    ::unlink(encoded.constData());
    // The path was unlinked just above so that a leftover socket file from an earlier run cannot
    // make bind fail.
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0 ||
        ::listen(listenFd_, kBacklog) != 0) {
        const auto error = failure(QStringLiteral("Cannot listen on ") + socketPath);
        if (listenFd_ >= 0) {
            ::close(listenFd_);
        }
        throw error;
    }
    listenNotifier_ = std::make_unique<QSocketNotifier>(listenFd_, QSocketNotifier::Read);
    QObject::connect(listenNotifier_.get(), &QSocketNotifier::activated, [this] { acceptClient(); });
}

// The notifier goes before its descriptor is closed, and the socket file is removed from the file
// system.
SocketSimLink::~SocketSimLink() {
    dropClient();
    listenNotifier_.reset();
    ::close(listenFd_);
    ::unlink(path_.toLocal8Bit().constData());
}

void SocketSimLink::acceptClient() {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    // A failed accept, such as a spurious wakeup with nothing pending, is ignored.
    if (fd < 0) {
        return;
    }
    if (isConnected()) {
        // The last client may have gone without its hang-up having been seen yet.
        readClient();
    }
    if (isConnected()) {
        ::close(fd);
        return;
    }
    clientFd_ = fd;
    // The accept byte is written before onConnected runs, so the client sees it before any other
    // output.
    write(QByteArray(1, standin::kLinkAccepted));
    clientNotifier_ = std::make_unique<QSocketNotifier>(clientFd_, QSocketNotifier::Read);
    QObject::connect(clientNotifier_.get(), &QSocketNotifier::activated, [this] { readClient(); });
    if (onConnected) {
        onConnected();
    }
}

// Reads in 4096-byte blocks until recv stops giving data. On this non-blocking socket, EAGAIN ends
// the loop with the client kept. Bytes read before a hang-up are still delivered before the drop.
// onDisconnected fires only here, never on unplug().
void SocketSimLink::readClient() {
    QByteArray received;
    char block[kReadBlock];
    for (;;) {
        const ssize_t got = ::recv(clientFd_, block, sizeof(block), 0);
        if (got > 0) {
            received.append(block, got);
            continue;
        }
        const bool closed = got == 0 || (errno != EAGAIN && errno != EINTR);
        if (!received.isEmpty() && onReceived) {
            onReceived(received);
        }
        if (closed && isConnected()) {
            dropClient();
            if (onDisconnected) {
                onDisconnected();
            }
        }
        return;
    }
}

void SocketSimLink::write(const QByteArray &bytes) {
    if (!isConnected()) {
        return;
    }
    qsizetype sent = 0;
    // Retries at once on EAGAIN until every byte is sent. Any other error, or a zero result,
    // abandons the rest. MSG_NOSIGNAL keeps a gone client from raising SIGPIPE.
    while (sent < bytes.size()) {
        const ssize_t n = ::send(clientFd_, bytes.constData() + sent, static_cast<std::size_t>(bytes.size() - sent),
                                 MSG_NOSIGNAL);
        if (n < 0 && errno == EAGAIN) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        sent += n;
    }
}

void SocketSimLink::unplug() { dropClient(); }

// The duplicate shares the client socket and belongs to the caller; a failed fcntl also yields -1.
int SocketSimLink::duplicateWriteEnd() const { return isConnected() ? ::fcntl(clientFd_, F_DUPFD_CLOEXEC, 0) : -1; }

void SocketSimLink::dropClient() {
    if (!isConnected()) {
        return;
    }
    // The notifier is destroyed before the close, so it never watches a closed or reused
    // descriptor.
    clientNotifier_.reset();
    ::close(clientFd_);
    clientFd_ = -1;
}

} // namespace micsim
