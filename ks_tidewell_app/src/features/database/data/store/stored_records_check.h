#pragma once

#include "ks_tidewell_app/src/features/database/data/store/record_readers.h"
#include "ks_tidewell_app/src/features/database/data/store/store_schema.h"

namespace tidewell {

class SqliteConnection;

// SQLite's checks see pages and indexes, not values: a stored text that is not UTF-8 passes them
// and fails only when the store reads it. So every record is read once, as the store reads it.
class StoredRecordsCheck {
public:
    // Fails with StoreException naming the first record that a reader cannot read.
    static void verify(SqliteConnection &connection, const StoreSchema &schema, const RecordReaders &readers);
};

} // namespace tidewell
