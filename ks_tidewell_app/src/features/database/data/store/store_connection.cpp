/*
 * Carries out the store's operations over one SqliteConnection, using SQL text built by the
 * schema's EntityTable. Writes run inside a SqliteTransaction and raise the box's row in the
 * version table through countUp before committing, so a failure anywhere rolls back both the data
 * and the counter. Reads hand each result row to the caller's visitor. find picks its statement by
 * the condition's kind. Statements are fetched by their SQL text from the connection, which keeps
 * each one once it is prepared.
 */
#include "ks_tidewell_app/src/features/database/data/store/store_connection.h"

#include "ks_tidewell_app/src/features/database/data/store/sqlite_transaction.h"
#include "ks_tidewell_app/src/features/database/data/store/store_exception.h"
#include "ks_tidewell_app/src/features/database/data/store/suffix_key.h"

#include "ks_firmware_loader/src/async/exceptions.h"

namespace tidewell {

StoreConnection::StoreConnection(const QString &path, std::shared_ptr<const StoreSchema> schema,
                                 const StoreOptions &options)
    : schema_(std::move(schema)), connection_(path, options.busyTimeout) {}

void StoreConnection::prepare() {
    schema_->prepare(connection_);
    connection_.exec(QByteArrayLiteral("PRAGMA journal_mode = WAL"));
}

WriteOutcome StoreConnection::put(int entityId, const std::vector<SqlRow> &rows) {
    const EntityTable &table = schema_->table(entityId);
    WriteOutcome outcome;
    outcome.ids.reserve(rows.size());
    // The transaction is taken before the loop so that a throw at any row undoes every row written
    // before it.
    SqliteTransaction transaction(connection_);
    SqliteStatement &insert = connection_.statement(table.insertSql());
    SqliteStatement &update = connection_.statement(table.updateSql());
    for (const SqlRow &row : rows) {
        const qint64 id = table.idOf(row);
        // An id of 0 marks a new object. It is inserted, and its new id comes from lastInsertId.
        if (id == 0) {
            insert.run(table.putValues(row));
            outcome.ids.push_back(connection_.lastInsertId());
            continue;
        }
        update.run(table.putValues(row));
        // No changed row means no object has this id. The throw skips commit, so the transaction's
        // destructor rolls back. For example, with rows of ids 0 and 7 where 7 is gone, the insert
        // of the first row is undone.
        if (connection_.changes() == 0) {
            throw StoreException(QStringLiteral("Cannot put %1 with id %2: no such object in the box, and a removed id "
                                                "is never used again")
                                     .arg(table.entity().name)
                                     .arg(id));
        }
        outcome.ids.push_back(id);
    }
    // The counter rises once per call, whatever the number of rows, and it rises even for an empty
    // list.
    outcome.version = countUp(entityId);
    transaction.commit();
    return outcome;
}

WriteOutcome StoreConnection::remove(int entityId, const std::vector<qint64> &ids) {
    const EntityTable &table = schema_->table(entityId);
    WriteOutcome outcome;
    SqliteTransaction transaction(connection_);
    SqliteStatement &erase = connection_.statement(table.deleteByIdSql());
    for (const qint64 id : ids) {
        erase.run({id});
        // changes() is 0 for an id that is not stored, so unknown or repeated ids are skipped
        // without failing. A repeated id is counted once.
        outcome.removed += connection_.changes();
    }
    // With nothing removed, version stays 0 and the commit writes no change.
    if (outcome.removed > 0) {
        outcome.version = countUp(entityId);
    }
    transaction.commit();
    return outcome;
}

void StoreConnection::findById(int entityId, qint64 id, const Visit &visit) {
    connection_.statement(schema_->table(entityId).selectByIdSql()).forEachRow({id}, visit);
}

void StoreConnection::find(int entityId, const QueryCondition &condition, const SqlValue &parameter,
                           const Visit &visit) {
    const EntityTable &table = schema_->table(entityId);
    switch (condition.kind) {
    // No condition selects every row of the box.
    case QueryCondition::Kind::none: connection_.statement(table.selectAllSql()).forEachRow({}, visit); return;
    case QueryCondition::Kind::equals:
        connection_.statement(table.selectEqualsSql(propertyIndex(table, condition.propertyId)))
            .forEachRow({parameter}, visit);
        return;
    case QueryCondition::Kind::endsWith: {
        // std::get throws std::bad_variant_access when the parameter is not text.
        const QByteArray key = SuffixKey::of(std::get<QString>(parameter));
        // An empty key is answered with every row instead of a range query.
        if (key.isEmpty()) {
            connection_.statement(table.selectAllSql()).forEachRow({}, visit);
            return;
        }
        // Without an upper bound the range has no top, and only the key is bound.
        const std::optional<QByteArray> upper = SuffixKey::upperBound(key);
        const QByteArray sql =
            table.selectSuffixRangeSql(propertyIndex(table, condition.propertyId), upper.has_value());
        connection_.statement(sql).forEachRow(upper ? SqlRow{key, *upper} : SqlRow{key}, visit);
        return;
    }
    }
}

void StoreConnection::findLinked(int entityId, int relationPropertyId, qint64 targetId, const Visit &visit) {
    const EntityTable &table = schema_->table(entityId);
    connection_.statement(table.selectLinkedSql(propertyIndex(table, relationPropertyId)))
        .forEachRow({targetId}, visit);
}

qint64 StoreConnection::dataVersion() { return connection_.integer(QByteArrayLiteral("PRAGMA data_version")); }

std::map<int, qint64> StoreConnection::boxVersions() {
    std::map<int, qint64> versions;
    connection_.statement("SELECT entity, version FROM " + StoreSchema::kVersionTable)
        .forEachRow({}, [&versions](const RowReader &row) { versions[int(row.integer(0))] = row.integer(1); });
    return versions;
}

qint64 StoreConnection::countUp(int entityId) {
    // version stays 0 when no row matches the entity, because RETURNING then gives no row.
    qint64 version = 0;
    connection_
        .statement("UPDATE " + StoreSchema::kVersionTable +
                   " SET version = version + 1 WHERE entity = ?1 RETURNING version")
        .forEachRow({qint64(entityId)}, [&version](const RowReader &row) { version = row.integer(0); });
    return version;
}

int StoreConnection::propertyIndex(const EntityTable &table, int propertyId) const {
    // A negative index means the entity has no such property, which is reported as an
    // ArgumentError.
    const int index = table.entity().indexOf(propertyId);
    if (index < 0) {
        throw ks::ArgumentError(
            QStringLiteral("Entity %1 has no property with id %2").arg(table.entity().name).arg(propertyId));
    }
    return index;
}

} // namespace tidewell
