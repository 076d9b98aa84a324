/*
 * Builds the SQL text of one entity's table from its model entity. The constructor works out the
 * column lists once and keeps the fixed insert, update, select-by-id, select-all and delete
 * statements; the condition selects are built on each call. Table and column names are the quoted
 * model names, and every value is a numbered parameter. A property with an "ends with" index gets
 * an extra BLOB column after all model columns, which putValues fills, so the column order of
 * insertSql and updateSql must match the order in which putValues appends values.
 */
#include "ks_tidewell_app/src/features/database/data/store/entity_table.h"

#include "ks_tidewell_app/src/features/database/data/store/suffix_key.h"

#include "ks_firmware_loader/src/async/exceptions.h"

namespace tidewell {

namespace {

// Double quotes make the name an SQL identifier, so a name equal to a keyword still works as a
// table or column name.
QByteArray quoted(const QString &name) { return '"' + name.toUtf8() + '"'; }

// Bool, Long, Date and Relation all share INTEGER storage; only text and bytes get their own
// column types.
QByteArray columnType(const ModelProperty &property) {
    switch (property.type) {
    case PropertyType::String: return QByteArrayLiteral("TEXT");
    case PropertyType::ByteVector: return QByteArrayLiteral("BLOB");
    case PropertyType::Bool:
    case PropertyType::Long:
    case PropertyType::Date:
    case PropertyType::Relation: return QByteArrayLiteral("INTEGER");
    }
    // The switch has no default, so this is reached only for a PropertyType value outside the
    // listed cases.
    throw ks::ArgumentError(QStringLiteral("Unknown type of property %1").arg(property.name));
}

// Numbered placeholders, e.g. count 3 gives "?1, ?2, ?3"; being numbered, the update can bind the
// same row as the insert and still name the id by its position.
QByteArray parameters(std::size_t count) {
    QByteArrayList marks;
    for (std::size_t i = 1; i <= count; ++i) {
        marks.append('?' + QByteArray::number(qulonglong(i)));
    }
    return marks.join(", ");
}

} // namespace

EntityTable::EntityTable(ModelEntity entity)
    : entity_(std::move(entity)), table_(quoted(entity_.name)), idIndex_(entity_.idPropertyIndex()) {
    QByteArrayList columns;
    for (std::size_t i = 0; i < entity_.properties.size(); ++i) {
        columns.append(column(int(i)));
        if (entity_.properties[i].endsWithIndex) {
            suffixIndexes_.push_back(int(i));
        }
    }
    selectColumns_ = columns.join(", ");
    idColumn_ = column(idIndex_);
    // The suffix columns come after all model columns, in suffixIndexes_ order, which is the order
    // in which putValues appends their keys.
    QByteArrayList putColumns = columns;
    for (const int index : suffixIndexes_) {
        putColumns.append(suffixColumn(index));
    }
    insertSql_ = "INSERT INTO " + table_ + " (" + putColumns.join(", ") + ") VALUES (" +
                 parameters(std::size_t(putColumns.size())) + ")";
    // A stored object is updated in place, not replaced: a replace deletes the row and inserts it
    // again after a look-up of its own, where the update finds the row once and its change count
    // tells whether the object was there.
    QByteArrayList assignments;
    // Example: properties id (index 0) and name (ends with) give putColumns "id", "name",
    // "name_reversed", assignments "name" = ?2 and "name_reversed" = ?3, and WHERE "id" = ?1.
    for (qsizetype i = 0; i < putColumns.size(); ++i) {
        if (i != idIndex_) {
            assignments.append(putColumns[i] + " = ?" + QByteArray::number(i + 1));
        }
    }
    // Parameters are 1-based, hence idIndex_ + 1.
    updateSql_ = "UPDATE " + table_ + " SET " + assignments.join(", ") + " WHERE " + idColumn_ + " = ?" +
                 QByteArray::number(idIndex_ + 1);
    selectByIdSql_ = select(idColumn_ + " = ?1");
    // Has no condition, so it is built here directly and not through select().
    selectAllSql_ = "SELECT " + selectColumns_ + " FROM " + table_ + " ORDER BY " + idColumn_;
    deleteByIdSql_ = "DELETE FROM " + table_ + " WHERE " + idColumn_ + " = ?1";
}

QByteArrayList EntityTable::createSql() const {
    QByteArrayList definitions;
    for (std::size_t i = 0; i < entity_.properties.size(); ++i) {
        // columnType throws for an unknown type, and then no statement is returned.
        const QByteArray type = columnType(entity_.properties[i]);
        // AUTOINCREMENT: an id once given is never given again, also after a removal.
        definitions.append(column(int(i)) + ' ' + type +
                           (int(i) == idIndex_ ? QByteArrayLiteral(" PRIMARY KEY AUTOINCREMENT") : QByteArray()));
    }
    for (const int index : suffixIndexes_) {
        definitions.append(suffixColumn(index) + " BLOB");
    }
    QByteArrayList statements{"CREATE TABLE " + table_ + " (" + definitions.join(", ") + ")"};
    const QByteArray entityName = entity_.name.toUtf8();
    for (const int index : suffixIndexes_) {
        // Named entity_property_suffix.
        const QByteArray name = entityName + '_' + entity_.properties[std::size_t(index)].name.toUtf8();
        statements.append("CREATE INDEX \"" + name + "_suffix\" ON " + table_ + " (" + suffixColumn(index) + ")");
    }
    for (std::size_t i = 0; i < entity_.properties.size(); ++i) {
        const ModelProperty &property = entity_.properties[i];
        // An "ends with" property is skipped even when it has a model index: its index is the one
        // on the suffix column.
        if (!property.index || property.endsWithIndex) {
            continue;
        }
        const QByteArray name = "\"" + entityName + '_' + property.name.toUtf8() + "_index\"";
        QByteArray sql = "CREATE INDEX " + name + " ON " + table_ + " (" + column(int(i)) + ")";
        // With this flag the index leaves out rows holding 0; selectLinkedSql repeats the != 0
        // term so the index can serve the query.
        if (property.flags & PropertyFlags::indexPartialSkipZero) {
            sql += " WHERE " + column(int(i)) + " != 0";
        }
        statements.append(sql);
    }
    return statements;
}

// The id must be stored as an integer; std::get throws std::bad_variant_access for any other
// value, NULL included.
qint64 EntityTable::idOf(const SqlRow &row) const { return std::get<qint64>(row[std::size_t(idIndex_)]); }

SqlRow EntityTable::putValues(SqlRow row) const {
    // Binding NULL to the INTEGER PRIMARY KEY column lets SQLite choose the new id, which
    // AUTOINCREMENT keeps above any id used before.
    if (idOf(row) == 0) {
        row[std::size_t(idIndex_)] = std::monostate{};
    }
    for (const int index : suffixIndexes_) {
        const SqlValue &value = row[std::size_t(index)];
        const auto *text = std::get_if<QString>(&value);
        // A NULL or non-text value gets a NULL key.
        row.push_back(text ? SqlValue(SuffixKey::of(*text)) : SqlValue());
    }
    return row;
}

QByteArray EntityTable::selectSuffixRangeSql(int propertyIndex, bool bounded) const {
    const QByteArray key = suffixColumn(propertyIndex);
    // Unbounded, only the lower key limits the range.
    return select(key + " >= ?1" + (bounded ? " AND " + key + " < ?2" : QByteArray()));
}

QByteArray EntityTable::selectEqualsSql(int propertyIndex) const { return select(column(propertyIndex) + " = ?1"); }

QByteArray EntityTable::selectLinkedSql(int propertyIndex) const {
    // The second term lets the partial index (which skips 0) serve the query.
    const QByteArray relation = column(propertyIndex);
    return select(relation + " = ?1 AND " + relation + " != 0");
}

QByteArray EntityTable::column(int propertyIndex) const {
    return quoted(entity_.properties[std::size_t(propertyIndex)].name);
}

// Example: property "name" gives the column "name_reversed".
QByteArray EntityTable::suffixColumn(int propertyIndex) const {
    return quoted(entity_.properties[std::size_t(propertyIndex)].name + QStringLiteral("_reversed"));
}

// Every select ends with ORDER BY id, which gives query results their id order.
QByteArray EntityTable::select(const QByteArray &where) const {
    return "SELECT " + selectColumns_ + " FROM " + table_ + " WHERE " + where + " ORDER BY " + idColumn_;
}

} // namespace tidewell
