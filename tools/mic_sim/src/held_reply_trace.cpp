/*
 * Runs a thread that writes one random trace line to a file descriptor every interval until the
 * object is destroyed. The destructor sets the stop flag under the mutex and wakes the condition
 * variable, which ends the current wait at once. It joins the thread before closing the
 * descriptor, so no write can come after the close.
 */
#include "tools/mic_sim/src/held_reply_trace.h"

#include "tools/mic_sim/src/trace_lines.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace micsim {

namespace {

// A socket whose client has gone must not raise SIGPIPE; a terminal is no socket.
void writeLine(int fd, const QByteArray &line) {
    // The non-blocking send drops a line the socket cannot take at once. Only when fd is not a
    // socket does it fall back to a plain write.
    if (::send(fd, line.constData(), static_cast<std::size_t>(line.size()), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
        errno == ENOTSOCK) {
        [[maybe_unused]] const ssize_t written = ::write(fd, line.constData(), static_cast<std::size_t>(line.size()));
    }
}

} // namespace

HeldReplyTrace::HeldReplyTrace(int fd, std::chrono::milliseconds every, quint32 seed)
    : fd_(fd), every_(every), random_(seed), thread_([this] { run(); }) {}

HeldReplyTrace::~HeldReplyTrace() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_one();
    thread_.join();
    ::close(fd_);
}

void HeldReplyTrace::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    // wait_for returns true only once stopping_ is set. So each interval that passes with the flag
    // clear writes exactly one line, with the lock held during the write.
    while (!stopped_.wait_for(lock, every_, [this] { return stopping_; })) {
        writeLine(fd_, randomTraceLine(random_).toLatin1());
    }
}

} // namespace micsim
