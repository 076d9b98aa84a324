#pragma once

#include "ks_tidewell_app/src/features/database/data/store/entity_table.h"
#include "ks_tidewell_app/src/features/database/data/store/model_definition.h"

#include <map>

namespace tidewell {

class SqliteConnection;

// The tables of a model and the records that make a database file a store of this tool: the
// model it was made with and one change counter per box.
class StoreSchema {
public:
    static inline const QByteArray kMetaTable = QByteArrayLiteral("tidewell_meta");
    static inline const QByteArray kVersionTable = QByteArrayLiteral("tidewell_box_version");
    // Our own layout of tables; a store of another layout does not open.
    static inline const QByteArray kLayout = QByteArrayLiteral("1");

    explicit StoreSchema(ModelDefinition model);

    const ModelDefinition &model() const { return model_; }
    // Fails with ArgumentError for an entity the model does not have.
    const EntityTable &table(int entityId) const;

    // Makes the tables in an empty database, or checks that the database is a store made with
    // this model. A file that is neither fails with StoreException and is left unchanged.
    void prepare(SqliteConnection &connection) const;
    // Fails with StoreException unless the database holds the records of a store made with this
    // model. Only reads.
    void check(SqliteConnection &connection) const;

private:
    void create(SqliteConnection &connection) const;

    ModelDefinition model_;
    std::map<int, EntityTable> tables_;
};

} // namespace tidewell
