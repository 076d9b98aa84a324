#pragma once

#include <QFile>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {

// Opens the far end of those of the paths that are FIFOs each time a grace time passes while the
// event loop runs, so code that waits in opening one goes on (a reader finds it empty) and the
// test ends, and can tell that it had to: a hang becomes a failure instead of a test that never ends.
class FifoRelease {
public:
    FifoRelease(QStringList paths, std::chrono::milliseconds grace) : paths_(std::move(paths)) {
        timer_.setInterval(grace);
        QObject::connect(&timer_, &QTimer::timeout, [this] { release(); });
        timer_.start();
    }

    bool released() const { return released_; }

private:
    // Opening for reading and writing never waits, and counts as both ends for a waiting open.
    void release() {
        for (const QString &path : paths_) {
            const QByteArray native = QFile::encodeName(path);
            struct stat info {};
            if (::stat(native.constData(), &info) != 0 || !S_ISFIFO(info.st_mode)) {
                continue;
            }
            const int fd = ::open(native.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
                released_ = true;
            }
        }
    }

    QStringList paths_;
    QTimer timer_;
    bool released_ = false;
};

} // namespace testing_support
