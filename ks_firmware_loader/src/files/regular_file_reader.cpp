#include "ks_firmware_loader/src/files/regular_file_reader.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ks {

namespace {

Exception cannotRead(const QString &path, int error) {
    return Exception(QStringLiteral("Cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

Exception notRegular(const RegularFileLimits &limits) {
    return Exception(limits.kind + QStringLiteral(" is not a regular file"));
}

Exception tooLarge(const QString &path, const RegularFileLimits &limits) {
    return Exception(
        QStringLiteral("%1 is too large: %2 holds more than %3 bytes").arg(limits.kind, path).arg(limits.maxBytes));
}

// Closes the descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return fd_; }

private:
    int fd_;
};

void checkKind(const struct stat &info, const QString &path, const RegularFileLimits &limits) {
    if (!S_ISREG(info.st_mode)) {
        throw notRegular(limits);
    }
    if (info.st_size > limits.maxBytes) {
        throw tooLarge(path, limits);
    }
}

// Up to one byte past the cap, so a file that grew since it was sized is still refused.
QByteArray readCapped(int fd, qint64 expected, const QString &path, const RegularFileLimits &limits) {
    QByteArray bytes;
    bytes.reserve(expected);
    QByteArray chunk(kFileReadChunkBytes, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(fd, chunk.data(), size_t(chunk.size()));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw cannotRead(path, errno);
        }
        if (got == 0) {
            return bytes;
        }
        bytes.append(chunk.constData(), got);
        if (bytes.size() > limits.maxBytes) {
            throw tooLarge(path, limits);
        }
    }
}

} // namespace

QByteArray readRegularFile(const QString &path, const RegularFileLimits &limits) {
    const QByteArray native = QFile::encodeName(path);
    // Looked at before opening: opening a device can act on it, and opening a FIFO waits for a writer.
    struct stat before {};
    if (::stat(native.constData(), &before) != 0) {
        throw cannotRead(path, errno);
    }
    checkKind(before, path, limits);
    // Non-blocking, so a FIFO put in the file's place meanwhile cannot hold the open.
    const Descriptor file(::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0) {
        throw cannotRead(path, errno);
    }
    struct stat opened {};
    if (::fstat(file.get(), &opened) != 0) {
        throw cannotRead(path, errno);
    }
    checkKind(opened, path, limits);
    return readCapped(file.get(), opened.st_size, path, limits);
}

} // namespace ks
