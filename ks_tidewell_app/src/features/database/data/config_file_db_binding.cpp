#include "ks_tidewell_app/src/features/database/data/config_file_db_binding.h"

#include "ks_tidewell_app/src/features/database/data/objectbox_model.h"

namespace tidewell {

namespace {

using std::chrono::milliseconds;

SqlRow write(const ConfigFileDB &record) {
    // Milliseconds since the epoch, rounded down.
    const qint64 date = std::chrono::floor<milliseconds>(record.date.time_since_epoch()).count();
    return {record.id, record.mac, date, record.dbFile()};
}

// Absent fields read as 0, "", the epoch and no bytes (which no header fits, so that fails).
std::shared_ptr<ConfigFileDB> read(const RowReader &row, const std::weak_ptr<Store> &) {
    auto record = std::make_shared<ConfigFileDB>();
    record->id = row.integer(0);
    record->mac = row.text(1).value_or(QString());
    record->date = std::chrono::system_clock::time_point(milliseconds(row.integer(2)));
    record->setDbFile(row.bytes(3));
    return record;
}

} // namespace

const EntityBinding<ConfigFileDB> &configFileDBBinding() {
    static const EntityBinding<ConfigFileDB> binding{
        ConfigFileDB_::entityId, [](const ConfigFileDB &record) { return record.id; },
        [](ConfigFileDB &record, qint64 id) { record.id = id; }, write, read};
    return binding;
}

} // namespace tidewell
