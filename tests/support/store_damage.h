#pragma once

#include "ks_tidewell_app/src/features/database/data/store/sqlite_connection.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <chrono>

// Damage that a faulty disk or copy does to a store file, made on purpose. SQLite reaches the file
// through its own connection, so the damage also works under a store that is open.
namespace testing_support::store_damage {

// Waits this long for the open store's connections to let go of the file.
constexpr std::chrono::milliseconds kBusyTimeout{5000};

inline QByteArray quoted(const QByteArray &name) { return '"' + name + '"'; }

inline void cutLastByte(const QString &file) {
    QFile store(file);
    ASSERT_TRUE(store.resize(store.size() - 1));
}

// Rebuilds the index without the row's entry and then declares it whole again: the table keeps the
// row, and a look-up through the index no longer finds it.
inline void dropIndexEntry(const QString &file, const QByteArray &index, qint64 rowid) {
    tidewell::SqliteConnection connection(file, kBusyTimeout);
    QByteArray definition;
    connection.statement("SELECT sql FROM sqlite_master WHERE name = ?1")
        .forEachRow({QString::fromUtf8(index)}, [&](const tidewell::RowReader &row) { definition = row.bytes(0); });
    ASSERT_FALSE(definition.isEmpty()) << index.constData();
    connection.exec("DROP INDEX " + quoted(index));
    connection.exec(definition + " WHERE rowid != " + QByteArray::number(rowid));
    connection.exec("PRAGMA writable_schema = ON");
    connection.statement("UPDATE sqlite_master SET sql = ?1 WHERE name = ?2")
        .run({QString::fromUtf8(definition), QString::fromUtf8(index)});
}

// Replaces a text column's value with bytes that are not UTF-8; SQLite stores them unchecked.
inline void writeInvalidText(const QString &file, const QByteArray &table, const QByteArray &column, qint64 rowid) {
    tidewell::SqliteConnection connection(file, kBusyTimeout);
    connection
        .statement("UPDATE " + quoted(table) + " SET " + quoted(column) + " = CAST(X'4bff6e' AS TEXT) WHERE rowid = ?1")
        .run({rowid});
    ASSERT_EQ(connection.changes(), 1) << table.constData();
}

} // namespace testing_support::store_damage
