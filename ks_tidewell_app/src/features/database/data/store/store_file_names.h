#pragma once

#include <QString>
#include <QStringList>

namespace tidewell {

// The store file and the files SQLite keeps beside it by these names: its write-ahead log, its
// shared-memory index and its journal.
inline QStringList storeFileNames(const QString &path) {
    return {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm"), path + QStringLiteral("-journal")};
}

} // namespace tidewell
