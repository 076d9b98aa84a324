#pragma once

#include "ks_tidewell_app/src/features/database/data/store/row_reader.h"
#include "ks_tidewell_app/src/features/database/data/store/sql_value.h"

#include <functional>

struct sqlite3;
struct sqlite3_stmt;

namespace tidewell {

// One prepared statement of a connection, reused run after run. Values are always bound as
// parameters (?1, ?2, ...), never written into the SQL text.
class SqliteStatement {
public:
    SqliteStatement(sqlite3 *connection, const QByteArray &sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // Runs the statement and calls visit for each row it gives. Fails with StoreException.
    void forEachRow(const SqlRow &values, const std::function<void(const RowReader &)> &visit);
    // Runs a statement that gives no rows.
    void run(const SqlRow &values);

private:
    void bind(int index, const SqlValue &value);
    [[noreturn]] void fail(const char *what, int code) const;

    sqlite3 *connection_;
    sqlite3_stmt *statement_ = nullptr;
};

} // namespace tidewell
