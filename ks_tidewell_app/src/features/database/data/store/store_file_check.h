#pragma once

#include "ks_tidewell_app/src/features/database/data/store/record_readers.h"
#include "ks_tidewell_app/src/features/database/data/store/store_schema.h"

#include <QString>

namespace tidewell {

// Decides whether an existing database file may be opened as a store of this schema, before
// anything opens it for writing. The check reads a private copy of the file, its write-ahead log
// and its journal: opening the file itself, even read-only, could merge its log or roll back its
// journal, and an immutable reading would miss the commits still in the log.
class StoreFileCheck {
public:
    // Passes for a missing file (a new store is made there). Fails with StoreException for a
    // damaged file (PRAGMA integrity_check, which also holds every index against its table, or a
    // record that its reader cannot read), one that is no store of ours, or one of another model.
    static void verify(const QString &path, const StoreSchema &schema, const RecordReaders &readers);
};

} // namespace tidewell
