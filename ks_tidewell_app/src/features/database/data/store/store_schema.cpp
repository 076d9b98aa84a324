/*
 * Makes or checks the tables of a store for one model. The constructor builds one EntityTable per
 * model entity, keyed by entity id. prepare looks at the database inside one transaction: an empty
 * one gets the meta table, the version table and every entity's tables, and any other goes to
 * check. The meta table holds the layout and the model's canonical text under fixed keys, and
 * check reads them back to compare them with this schema's.
 */
#include "ks_tidewell_app/src/features/database/data/store/store_schema.h"

#include "ks_tidewell_app/src/features/database/data/store/sqlite_connection.h"
#include "ks_tidewell_app/src/features/database/data/store/sqlite_transaction.h"
#include "ks_tidewell_app/src/features/database/data/store/store_exception.h"

#include "ks_firmware_loader/src/async/exceptions.h"

namespace tidewell {

namespace {

const QByteArray kLayoutKey = QByteArrayLiteral("layout");
const QByteArray kModelKey = QByteArrayLiteral("model");

// The value stored under key, or none when the meta table has no row for it; with key as the
// primary key, at most one row is read.
std::optional<QByteArray> metaValue(SqliteConnection &connection, const QByteArray &key) {
    std::optional<QByteArray> value;
    connection.statement("SELECT value FROM " + StoreSchema::kMetaTable + " WHERE key = ?1")
        .forEachRow({QString::fromLatin1(key)}, [&value](const RowReader &row) { value = row.bytes(0); });
    return value;
}

} // namespace

StoreSchema::StoreSchema(ModelDefinition model) : model_(std::move(model)) {
    for (const ModelEntity &entity : model_.entities) {
        // emplace keeps the first table when two entities share an id.
        tables_.emplace(entity.id.id, EntityTable(entity));
    }
}

const EntityTable &StoreSchema::table(int entityId) const {
    const auto found = tables_.find(entityId);
    if (found == tables_.end()) {
        throw ks::ArgumentError(QStringLiteral("No entity with id %1 in the model").arg(entityId));
    }
    return found->second;
}

void StoreSchema::prepare(SqliteConnection &connection) const {
    // Reading first: a file that is not a database fails here, before anything is written.
    connection.integer(QByteArrayLiteral("SELECT count(*) FROM sqlite_master"));
    SqliteTransaction transaction(connection);
    // Any entry in sqlite_master, even one this tool did not make, sends the database to check
    // rather than create.
    if (connection.integer(QByteArrayLiteral("SELECT count(*) FROM sqlite_master")) == 0) {
        create(connection);
    } else {
        check(connection);
    }
    transaction.commit();
}

void StoreSchema::create(SqliteConnection &connection) const {
    connection.exec("CREATE TABLE " + kMetaTable + " (key TEXT PRIMARY KEY, value BLOB NOT NULL)");
    connection.exec("CREATE TABLE " + kVersionTable + " (entity INTEGER PRIMARY KEY, version INTEGER NOT NULL)");
    SqliteStatement &insertMeta = connection.statement("INSERT INTO " + kMetaTable + " (key, value) VALUES (?1, ?2)");
    insertMeta.run({QString::fromLatin1(kLayoutKey), kLayout});
    insertMeta.run({QString::fromLatin1(kModelKey), model_.canonicalText()});
    SqliteStatement &insertVersion =
        connection.statement("INSERT INTO " + kVersionTable + " (entity, version) VALUES (?1, 0)");
    // tables_ is a std::map, so versions and tables are made in ascending entity id, and each
    // box's change counter starts at 0.
    for (const auto &[entityId, table] : tables_) {
        insertVersion.run({qint64(entityId)});
        for (const QByteArray &sql : table.createSql()) {
            connection.exec(sql);
        }
    }
}

void StoreSchema::check(SqliteConnection &connection) const {
    const qint64 metaTables =
        connection.integer("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '" + kMetaTable + "'");
    if (metaTables == 0) {
        throw StoreException(QStringLiteral("the database is not a store of this tool"));
    }
    // A missing row gives none, which differs from kLayout, so a meta table without the key also
    // fails here.
    if (metaValue(connection, kLayoutKey) != kLayout) {
        throw StoreException(QStringLiteral("the store has another table layout"));
    }
    if (metaValue(connection, kModelKey) != model_.canonicalText()) {
        throw StoreException(QStringLiteral("the store was made with another model"));
    }
}

} // namespace tidewell
