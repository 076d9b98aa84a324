#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>

#include <gtest/gtest.h>

namespace testing_support {

inline void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The names and bytes of every file in a folder, to tell whether anything touched it.
class FolderSnapshot {
public:
    explicit FolderSnapshot(const QString &folder) {
        const QDir dir(folder);
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly)) {
                files_.insert(name, file.readAll());
            }
        }
    }

    bool operator==(const FolderSnapshot &other) const { return files_ == other.files_; }

    friend void PrintTo(const FolderSnapshot &snapshot, std::ostream *out) {
        *out << snapshot.files_.keys().join(u' ').toStdString();
    }

private:
    QMap<QString, QByteArray> files_;
};

} // namespace testing_support
