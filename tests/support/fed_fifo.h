#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {

// A named pipe whose writer hands the bytes to whoever opens it for reading, then closes, as a
// file picker may hand a FIFO to a reader. A reader that refuses the FIFO never opens it, so the
// destructor opens and drains it itself until the writer has let go.
class FedFifo {
public:
    FedFifo(const QString &path, QByteArray bytes) : path_(QFile::encodeName(path)) {
        created_ = ::mkfifo(path_.constData(), 0600) == 0;
        if (!created_) {
            return;
        }
        writer_ = std::thread([this, bytes = std::move(bytes)] {
            feed(bytes);
            finished_ = true;
        });
    }

    ~FedFifo() {
        if (!created_) {
            return;
        }
        while (!finished_) {
            drainOnce();
        }
        writer_.join();
    }

    FedFifo(const FedFifo &) = delete;
    FedFifo &operator=(const FedFifo &) = delete;

    bool created() const { return created_; }

private:
    void feed(const QByteArray &bytes) const {
        // A reader that leaves early gives EPIPE here instead of ending the test binary.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        const int fd = ::open(path_.constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            return;
        }
        qint64 written = 0;
        while (written < bytes.size()) {
            const ssize_t sent = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
            if (sent <= 0) {
                break;
            }
            written += sent;
        }
        ::close(fd);
    }

    // Opening without blocking works with or without a writer; the reads then wait for its end.
    void drainOnce() const {
        const int fd = ::open(path_.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            return;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        char drained[4096];
        while (::read(fd, drained, sizeof drained) > 0) {
        }
        ::close(fd);
    }

    QByteArray path_;
    bool created_ = false;
    std::atomic<bool> finished_ = false;
    std::thread writer_;
};

} // namespace testing_support
