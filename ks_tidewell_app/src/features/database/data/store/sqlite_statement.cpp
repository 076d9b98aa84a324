/*
 * Wraps one SQLite prepared statement that is prepared once and reused. forEachRow clears old
 * bindings, binds the given values in order, steps through the results and hands each row to the
 * visitor. ResetOnExit resets the statement however the run ends, so the next call starts from the
 * top. run is forEachRow with a visitor that ignores rows. Every SQLite error becomes a
 * StoreException carrying the step's name, the result code and the connection's message.
 */
#include "ks_tidewell_app/src/features/database/data/store/sqlite_statement.h"

#include "ks_tidewell_app/src/features/database/data/store/store_exception.h"

#include <sqlite3.h>

namespace tidewell {

namespace {

// Ends the statement's run however the visit ends, so no read stays open on the connection.
class ResetOnExit {
public:
    explicit ResetOnExit(sqlite3_stmt *statement) : statement_(statement) {}
    // The reset also runs when visit or fail throws, because it happens in the destructor during
    // unwinding.
    ~ResetOnExit() { sqlite3_reset(statement_); }
    ResetOnExit(const ResetOnExit &) = delete;
    ResetOnExit &operator=(const ResetOnExit &) = delete;

private:
    sqlite3_stmt *statement_;
};

} // namespace

SqliteStatement::SqliteStatement(sqlite3 *connection, const QByteArray &sql) : connection_(connection) {
    // The tail pointer is null, so only the first statement in sql is prepared and any text after
    // it is ignored. PERSISTENT tells SQLite the statement will be kept for a long time.
    const int code = sqlite3_prepare_v3(connection_, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                        &statement_, nullptr);
    if (code != SQLITE_OK) {
        // fail throws, so an object whose prepare failed is never built and its destructor never
        // finalizes.
        fail("prepare", code);
    }
}

// sqlite3_finalize accepts a null statement, so this is harmless even when statement_ was never
// set.
SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

void SqliteStatement::forEachRow(const SqlRow &values, const std::function<void(const RowReader &)> &visit) {
    // Without this, a parameter that this call does not give would keep its value from the
    // previous run. For example, a statement with ?1 and ?2 called with {5} gets ?2 as NULL.
    sqlite3_clear_bindings(statement_);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // SQLite numbers parameters from 1, so values[0] binds ?1.
        bind(int(i) + 1, values[i]);
    }
    // This is made only after every bind succeeds. A failed bind throws before any step, so there
    // is nothing to reset yet.
    const ResetOnExit reset(statement_);
    for (;;) {
        const int code = sqlite3_step(statement_);
        if (code == SQLITE_DONE) {
            return;
        }
        if (code != SQLITE_ROW) {
            // fail throws; the reset guard still ends the run.
            fail("step", code);
        }
        // The reader works on the statement's current row, which the next sqlite3_step replaces.
        visit(RowReader(statement_));
    }
}

void SqliteStatement::run(const SqlRow &values) {
    forEachRow(values, [](const RowReader &) {});
}

void SqliteStatement::bind(int index, const SqlValue &value) {
    int code = SQLITE_OK;
    if (const auto *integer = std::get_if<qint64>(&value)) {
        code = sqlite3_bind_int64(statement_, index, *integer);
    } else if (const auto *text = std::get_if<QString>(&value)) {
        const QByteArray utf8 = text->toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes now. The copy is needed because utf8 is a
        // local that is freed when this branch ends.
        code = sqlite3_bind_text64(statement_, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                                   SQLITE_UTF8);
    } else if (const auto *bytes = std::get_if<QByteArray>(&value)) {
        // Empty bytes stay a zero-length value, never NULL.
        code = sqlite3_bind_blob64(statement_, index, bytes->isEmpty() ? "" : bytes->constData(),
                                   sqlite3_uint64(bytes->size()), SQLITE_TRANSIENT);
    } else {
        // Any alternative that is not an integer, text or bytes binds as SQL NULL.
        code = sqlite3_bind_null(statement_, index);
    }
    if (code != SQLITE_OK) {
        fail("bind", code);
    }
}

void SqliteStatement::fail(const char *what, int code) const {
    throw StoreException(
        QStringLiteral("SQLite %1 failed (%2): %3")
            .arg(QLatin1String(what), QString::number(code), QString::fromUtf8(sqlite3_errmsg(connection_))));
}

} // namespace tidewell
