#pragma once

#include <QString>

namespace tidewell {

// Decides whether this user may write the store: its folder and, where they exist, the file, its
// write-ahead log, its shared-memory index and its journal. SQLite would open a file it cannot
// write read-only without a word, and the first save would fail after it had left a log and an
// index behind; so the rights are looked at first, with the process's effective user, and
// nothing is opened or made.
class StoreFileAccess {
public:
    // Fails with StoreException naming the first of them this user cannot write.
    static void verifyWritable(const QString &directory, const QString &path);
};

} // namespace tidewell
