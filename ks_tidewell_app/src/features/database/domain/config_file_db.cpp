#include "ks_tidewell_app/src/features/database/domain/config_file_db.h"

#include "ks_firmware_loader/src/async/exceptions.h"

namespace tidewell {

std::shared_ptr<ConfigFileDB> ConfigFileDB::fromFile(const ks::ConfigFile &file) {
    auto record = std::make_shared<ConfigFileDB>();
    record->setDbFile(file.bytes());
    return record;
}

QByteArray ConfigFileDB::dbFile() const {
    if (!file) {
        throw ks::StateError(QStringLiteral("ConfigFileDB has no file"));
    }
    return file->bytes();
}

// Made first, so a failure leaves the earlier file in place.
void ConfigFileDB::setDbFile(QByteArray bytes) { file = ks::ConfigFile(std::move(bytes)); }

} // namespace tidewell
