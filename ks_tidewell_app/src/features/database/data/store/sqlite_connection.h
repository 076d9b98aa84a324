#pragma once

#include "ks_tidewell_app/src/features/database/data/store/sqlite_statement.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <map>
#include <memory>

struct sqlite3;

namespace tidewell {

// One connection to a database file, used by one thread only. Its statements are prepared once
// and kept.
class SqliteConnection {
public:
    // Opens the file, creating it when missing. Waits up to busyTimeout for a lock held by
    // another connection before an operation fails as busy.
    SqliteConnection(const QString &path, std::chrono::milliseconds busyTimeout);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    // Runs SQL text without parameters, which may hold several statements.
    void exec(const QByteArray &sql);
    SqliteStatement &statement(const QByteArray &sql);
    qint64 lastInsertId() const;
    // Rows changed by the last insert, update or delete.
    int changes() const;
    // The integer one statement gives, such as a PRAGMA value.
    qint64 integer(const QByteArray &sql);

private:
    sqlite3 *connection_ = nullptr;
    std::map<QByteArray, std::unique_ptr<SqliteStatement>> statements_;
};

} // namespace tidewell
