/*
 * Reads every stored record of each entity that has a reader, turning the first failure into a
 * StoreException that names the entity and, when it is known, the record's id.
 */
#include "ks_tidewell_app/src/features/database/data/store/stored_records_check.h"

#include "ks_tidewell_app/src/features/database/data/store/sqlite_connection.h"
#include "ks_tidewell_app/src/features/database/data/store/store_exception.h"

#include "ks_firmware_loader/src/async/error_text.h"

#include <optional>

namespace tidewell {

namespace {

QString failureText(const QString &entity, std::optional<qint64> id, const QString &reason) {
    // For entity "Device": with id 7 this gives "the stored Device with id 7", and without an id
    // "the stored Device records".
    const QString what = id ? QStringLiteral("the stored %1 with id %2").arg(entity).arg(*id)
                            : QStringLiteral("the stored %1 records").arg(entity);
    return QStringLiteral("the file is damaged: %1 cannot be read: %2").arg(what, reason);
}

void readEvery(SqliteConnection &connection, const EntityTable &table, const RecordReader &reader) {
    const int idIndex = table.entity().idPropertyIndex();
    std::optional<qint64> reading;
    try {
        connection.statement(table.selectAllSql()).forEachRow({}, [&](const RowReader &row) {
            // reading holds an id only while the reader runs, so a failure in the query or in
            // reading the id itself reports no id.
            reading = row.integer(idIndex);
            reader(row);
            reading.reset();
        });
    } catch (...) {
        throw StoreException(failureText(table.entity().name, reading, ks::errorMessage(std::current_exception())));
    }
}

} // namespace

void StoredRecordsCheck::verify(SqliteConnection &connection, const StoreSchema &schema, const RecordReaders &readers) {
    for (const auto &[entityId, reader] : readers) {
        readEvery(connection, schema.table(entityId), reader);
    }
}

} // namespace tidewell
