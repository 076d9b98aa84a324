/*
 * Opens a port path as a Unix socket or a terminal and does non-blocking reads and writes on it,
 * reporting errors through fail and failFromErrno. Sockets carry a handshake: the far end's accept
 * byte is taken out by takeAccept, and a far end that closes within 100 ms makes the open fail
 * with EBUSY. bytesWaiting turns a far-end hang-up into EIO, since FIONREAD alone reports zero
 * then.
 */
#include "tools/serial_standin/src/link_fd.h"

#include "tools/serial_standin/src/link_handshake.h"
#include "tools/serial_standin/src/standin_error.h"

#include <libserialport.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

namespace standin {

namespace {

// A far end that takes the connection and drops it at once is busy with another client.
constexpr int kBusyCloseWaitMs = 100;

bool isSocket(int fd) {
    struct stat status {};
    return fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode);
}

// True when the far end has closed and nothing is left to read.
bool farEndGone(int fd) {
    pollfd poller{fd, POLLIN, 0};
    // A zero timeout only looks at the current state; no event means the far end is still there.
    if (poll(&poller, 1, 0) <= 0) {
        return false;
    }
    if (poller.revents & (POLLHUP | POLLERR)) {
        return true;
    }
    // A terminal with input pending counts as alive. For a socket, a peek that reads 0 bytes means
    // an orderly close with nothing left to read.
    if (!(poller.revents & POLLIN) || !isSocket(fd)) {
        return false;
    }
    char byte = 0;
    return recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

int connectSocket(const std::string &path, int &fd, bool &acceptPending) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) {
        return fail(ENAMETOOLONG, std::strerror(ENAMETOOLONG));
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int socketFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socketFd < 0) {
        return failFromErrno();
    }
    if (connect(socketFd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
        const int result = failFromErrno();
        close(socketFd);
        return result;
    }
    // A far end in another process answers at once; one on this thread's event loop cannot
    // while the open waits, and its answer is dropped when it comes.
    pollfd poller{socketFd, POLLIN, 0};
    // Waits up to 100 ms for the first event. Without one, the connection counts as kept, because
    // a far end on this thread's event loop cannot answer yet.
    if (poll(&poller, 1, kBusyCloseWaitMs) > 0 && farEndGone(socketFd)) {
        close(socketFd);
        return fail(EBUSY, std::strerror(EBUSY));
    }
    // Non-blocking is set only after the connect and the wait, so both of those block.
    fcntl(socketFd, F_SETFL, fcntl(socketFd, F_GETFL) | O_NONBLOCK);
    fd = socketFd;
    acceptPending = true;
    // Drops the accept byte if it is already here; otherwise acceptPending stays true and
    // sp_input_waiting drops it later.
    takeAccept(fd, acceptPending);
    return SP_OK;
}

int openTerminal(const std::string &path, int &fd) {
    const int terminalFd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (terminalFd < 0) {
        return failFromErrno();
    }
    termios settings{};
    // When the attributes cannot be read, the terminal is left as it is. A failing tcsetattr is
    // ignored.
    if (tcgetattr(terminalFd, &settings) == 0) {
        // Bytes pass unchanged: no echo, no line editing, no CR/LF translation.
        cfmakeraw(&settings);
        tcsetattr(terminalFd, TCSANOW, &settings);
    }
    fd = terminalFd;
    return SP_OK;
}

} // namespace

int openLink(const std::string &path, int &fd, bool &acceptPending) {
    acceptPending = false;
    struct stat status {};
    // stat follows symlinks, so a link to a socket is connected to as a socket. A missing path
    // fails with errno, such as ENOENT.
    if (stat(path.c_str(), &status) != 0) {
        return failFromErrno();
    }
    return S_ISSOCK(status.st_mode) ? connectSocket(path, fd, acceptPending) : openTerminal(path, fd);
}

void takeAccept(int fd, bool &acceptPending) {
    char byte = 0;
    // Peeking leaves any other first byte in place to be read. acceptPending is cleared on the
    // first byte either way, so only the very first byte can be taken as the accept byte.
    if (!acceptPending || recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) != 1) {
        return;
    }
    acceptPending = false;
    if (byte == kLinkAccepted) {
        recv(fd, &byte, 1, MSG_DONTWAIT);
    }
}

int bytesWaiting(int fd) {
    int count = 0;
    if (ioctl(fd, FIONREAD, &count) != 0) {
        return failFromErrno();
    }
    // Zero bytes with the far end gone becomes EIO, so the caller sees the disconnect rather than
    // an idle port.
    if (count == 0 && farEndGone(fd)) {
        return fail(EIO, std::strerror(EIO));
    }
    return count;
}

int readSome(int fd, void *buffer, std::size_t count) {
    const ssize_t got = read(fd, buffer, count);
    if (got < 0) {
        // A non-blocking read with nothing ready reports 0 bytes, not an error.
        return errno == EAGAIN ? 0 : failFromErrno();
    }
    return static_cast<int>(got);
}

int writeSome(int fd, const void *buffer, std::size_t count) {
    // Sockets use send with MSG_NOSIGNAL, so a gone far end gives an error instead of SIGPIPE;
    // terminals use plain write.
    const ssize_t sent = isSocket(fd) ? send(fd, buffer, count, MSG_NOSIGNAL | MSG_DONTWAIT) : write(fd, buffer, count);
    if (sent < 0) {
        return errno == EAGAIN ? 0 : failFromErrno();
    }
    return static_cast<int>(sent);
}

} // namespace standin
