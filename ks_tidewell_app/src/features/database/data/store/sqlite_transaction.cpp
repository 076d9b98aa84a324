/*
 * Scopes a write transaction on a SqliteConnection. The constructor starts it with BEGIN
 * IMMEDIATE, commit ends it, and the destructor rolls it back when commit was never reached.
 */
#include "ks_tidewell_app/src/features/database/data/store/sqlite_transaction.h"

#include "ks_tidewell_app/src/features/database/data/store/sqlite_connection.h"

namespace tidewell {

SqliteTransaction::SqliteTransaction(SqliteConnection &connection) : connection_(connection) {
    // A failure here throws out of the constructor, so no object exists and no rollback runs.
    connection_.statement(QByteArrayLiteral("BEGIN IMMEDIATE")).run({});
}

SqliteTransaction::~SqliteTransaction() {
    if (open_) {
        try {
            connection_.statement(QByteArrayLiteral("ROLLBACK")).run({});
        } catch (...) {
            // The failure that brought us here is the one to report.
        }
    }
}

void SqliteTransaction::commit() {
    connection_.statement(QByteArrayLiteral("COMMIT")).run({});
    // open_ is cleared only after COMMIT succeeds, so a failed commit still leaves the destructor
    // to roll back.
    open_ = false;
}

} // namespace tidewell
