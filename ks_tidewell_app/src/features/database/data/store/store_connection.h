#pragma once

#include "ks_tidewell_app/src/features/database/data/store/query_condition.h"
#include "ks_tidewell_app/src/features/database/data/store/sql_value.h"
#include "ks_tidewell_app/src/features/database/data/store/sqlite_connection.h"
#include "ks_tidewell_app/src/features/database/data/store/store_options.h"
#include "ks_tidewell_app/src/features/database/data/store/store_schema.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tidewell {

// What a write committed: the ids of put objects, the count of removed ones, and the box's
// change counter after the commit (0 when nothing changed).
struct WriteOutcome {
    std::vector<qint64> ids;
    int removed = 0;
    qint64 version = 0;
};

// The store's operations on one connection, which one thread uses: the worker's or the event
// loop's. Each write is one transaction that also counts up the box's change counter.
class StoreConnection {
public:
    using Visit = std::function<void(const RowReader &)>;

    // Opens the database file; the schema must have been prepared on it (prepare()).
    StoreConnection(const QString &path, std::shared_ptr<const StoreSchema> schema, const StoreOptions &options);

    // Makes or checks the tables (see StoreSchema::prepare), then switches the file to
    // write-ahead logging, so readers never wait for the writer.
    void prepare();

    // Inserts rows whose id is 0 under new ids and replaces the others. A row whose id names no
    // stored object (a removed one: ids are never used again) fails the whole put with
    // StoreException, and nothing is written.
    WriteOutcome put(int entityId, const std::vector<SqlRow> &rows);
    WriteOutcome remove(int entityId, const std::vector<qint64> &ids);

    void findById(int entityId, qint64 id, const Visit &visit);
    void find(int entityId, const QueryCondition &condition, const SqlValue &parameter, const Visit &visit);
    // The objects whose relation property names targetId.
    void findLinked(int entityId, int relationPropertyId, qint64 targetId, const Visit &visit);

    // Changes whenever another connection commits.
    qint64 dataVersion();
    std::map<int, qint64> boxVersions();

private:
    qint64 countUp(int entityId);
    int propertyIndex(const EntityTable &table, int propertyId) const;

    std::shared_ptr<const StoreSchema> schema_;
    SqliteConnection connection_;
};

} // namespace tidewell
