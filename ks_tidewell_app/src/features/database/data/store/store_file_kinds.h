#pragma once

#include <QString>

namespace tidewell {

// Decides whether the store's files are regular files: the file, its write-ahead log, its
// shared-memory index and its journal, where they exist (a link to a regular file is one).
// Copying or opening a FIFO waits for a writer and a device may act on being opened, so each
// is looked at without being opened.
class StoreFileKinds {
public:
    // Fails with StoreException naming the first of them that is no regular file.
    static void verifyRegular(const QString &path);
};

} // namespace tidewell
