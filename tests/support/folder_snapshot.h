#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace testing_support {

inline void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The names and contents of every entry in a folder, to tell whether anything touched it. Only a
// regular file is read: opening a FIFO would wait for a writer, so anything else is kept by its
// kind (and a link by its target).
class FolderSnapshot {
public:
    explicit FolderSnapshot(const QString &folder) {
        const QDir dir(folder);
        const auto filter = QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot;
        for (const QFileInfo &entry : dir.entryInfoList(filter)) {
            entries_.insert(entry.fileName(), describe(entry));
        }
    }

    bool operator==(const FolderSnapshot &other) const { return entries_ == other.entries_; }

    friend void PrintTo(const FolderSnapshot &snapshot, std::ostream *out) {
        *out << snapshot.entries_.keys().join(u' ').toStdString();
    }

private:
    struct Entry {
        QString linkTarget;
        mode_t kind = 0;
        QByteArray bytes;

        bool operator==(const Entry &) const = default;
    };

    static Entry describe(const QFileInfo &entry) {
        Entry described;
        described.linkTarget = entry.symLinkTarget();
        struct stat info {};
        if (::stat(QFile::encodeName(entry.filePath()).constData(), &info) != 0) {
            return described;
        }
        described.kind = info.st_mode & S_IFMT;
        QFile file(entry.filePath());
        if (S_ISREG(info.st_mode) && file.open(QIODevice::ReadOnly)) {
            described.bytes = file.readAll();
        }
        return described;
    }

    QMap<QString, Entry> entries_;
};

} // namespace testing_support
