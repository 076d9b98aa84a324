#pragma once

#include "ks_tidewell_app/src/features/database/data/store/model_definition.h"
#include "ks_tidewell_app/src/features/database/data/store/sql_value.h"

#include <QByteArray>
#include <QByteArrayList>

namespace tidewell {

// The SQL of one entity's table: one column per model property, in order, then the suffix key
// of each property with an "ends with" index. Names come from the model only; values are
// always parameters.
class EntityTable {
public:
    explicit EntityTable(ModelEntity entity);

    const ModelEntity &entity() const { return entity_; }

    // CREATE TABLE and CREATE INDEX statements.
    QByteArrayList createSql() const;

    // The id a row carries; 0 for a new object.
    qint64 idOf(const SqlRow &row) const;
    // INSERT of putValues(row) for a new object.
    const QByteArray &insertSql() const { return insertSql_; }
    // UPDATE by id of putValues(row) for a stored object; changes nothing when none has the id.
    const QByteArray &updateSql() const { return updateSql_; }
    // The values both bind: the row with id 0 as NULL (a new id), then the suffix keys.
    SqlRow putValues(SqlRow row) const;

    const QByteArray &selectByIdSql() const { return selectByIdSql_; }
    const QByteArray &selectAllSql() const { return selectAllSql_; }
    const QByteArray &deleteByIdSql() const { return deleteByIdSql_; }
    // ?1: the lowest key, ?2 (when bounded): the key above the range.
    QByteArray selectSuffixRangeSql(int propertyIndex, bool bounded) const;
    // ?1: the value.
    QByteArray selectEqualsSql(int propertyIndex) const;
    // The rows whose relation property holds ?1, which is never 0.
    QByteArray selectLinkedSql(int propertyIndex) const;

private:
    QByteArray column(int propertyIndex) const;
    QByteArray suffixColumn(int propertyIndex) const;
    QByteArray select(const QByteArray &where) const;

    ModelEntity entity_;
    QByteArray table_;
    QByteArray selectColumns_;
    QByteArray idColumn_;
    int idIndex_;
    std::vector<int> suffixIndexes_;
    QByteArray insertSql_;
    QByteArray updateSql_;
    QByteArray selectByIdSql_;
    QByteArray selectAllSql_;
    QByteArray deleteByIdSql_;
};

} // namespace tidewell
