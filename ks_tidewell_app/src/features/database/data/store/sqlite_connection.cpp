/*
 * Holds one SQLite connection: it opens or creates the database file, runs plain SQL and keeps
 * prepared statements cached by their SQL text. The destructor drops the cached statements before
 * closing, since sqlite3_close does not close a connection that still has unfinalized statements.
 */
#include "ks_tidewell_app/src/features/database/data/store/sqlite_connection.h"

#include "ks_tidewell_app/src/features/database/data/store/store_exception.h"

#include <sqlite3.h>

namespace tidewell {

SqliteConnection::SqliteConnection(const QString &path, std::chrono::milliseconds busyTimeout) {
    // NOMUTEX: SQLite does no locking for this connection, so it must not be used by two threads
    // at once.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int code = sqlite3_open_v2(path.toUtf8().constData(), &connection_, flags, nullptr);
    if (code != SQLITE_OK) {
        // On failure SQLite may still return a handle that holds the message; it is closed either
        // way, and closing null does nothing.
        const QString message =
            connection_ ? QString::fromUtf8(sqlite3_errmsg(connection_)) : QString::fromUtf8(sqlite3_errstr(code));
        sqlite3_close(connection_);
        throw StoreException(message);
    }
    // Waits this long on a locked database before failing as busy.
    sqlite3_busy_timeout(connection_, int(busyTimeout.count()));
}

SqliteConnection::~SqliteConnection() {
    statements_.clear();
    sqlite3_close(connection_);
}

void SqliteConnection::exec(const QByteArray &sql) {
    char *error = nullptr;
    if (sqlite3_exec(connection_, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(connection_));
        sqlite3_free(error);
        throw StoreException(message);
    }
}

// Each distinct SQL text is prepared once and reused afterwards.
SqliteStatement &SqliteConnection::statement(const QByteArray &sql) {
    auto found = statements_.find(sql);
    if (found == statements_.end()) {
        found = statements_.emplace(sql, std::make_unique<SqliteStatement>(connection_, sql)).first;
    }
    return *found->second;
}

qint64 SqliteConnection::lastInsertId() const { return sqlite3_last_insert_rowid(connection_); }

int SqliteConnection::changes() const { return sqlite3_changes(connection_); }

qint64 SqliteConnection::integer(const QByteArray &sql) {
    qint64 value = 0;
    // Keeps the first column of the last row; 0 when there is no row.
    statement(sql).forEachRow({}, [&value](const RowReader &row) { value = row.integer(0); });
    return value;
}

} // namespace tidewell
