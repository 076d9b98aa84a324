/*
 * Opens the store under the documents folder with the model's definition and readers, and wraps it
 * with one box per entity. It also keeps a process-wide holder that start-up sets and repositories
 * read. A create call only opens the store; setObjectbox must follow before objectbox() succeeds.
 */
#include "ks_tidewell_app/src/features/database/data/object_box.h"

#include "ks_tidewell_app/src/features/database/data/store/store_exception.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include <QDir>
#include <QStandardPaths>

namespace tidewell {

namespace {

// A function-local static, null until setObjectbox is called.
std::shared_ptr<ObjectBox> &processHolder() {
    static std::shared_ptr<ObjectBox> holder;
    return holder;
}

// A given folder wins. Otherwise the platform's documents location is used, and if it cannot be
// found, StoreException is thrown.
QString documentsFolder(const QString &given) {
    if (!given.isEmpty()) {
        return given;
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) {
        throw StoreException(QStringLiteral("The documents folder cannot be found"));
    }
    return folder;
}

} // namespace

RecordReaders objectBoxRecordReaders() {
    const ObjectBoxModel &model = getObjectBoxModel();
    return {{SchoolDB_::entityId, recordReaderOf(model.schoolBinding)},
            {DeviceDB_::entityId, recordReaderOf(model.deviceBinding)},
            {ConfigFileDB_::entityId, recordReaderOf(model.configFileBinding)}};
}

QCoro::Task<std::shared_ptr<Store>> openStore(QString directory, StoreOptions options) {
    // Overwrites any readers the caller set, so opening checks the model's three entities.
    options.recordReaders = objectBoxRecordReaders();
    return Store::open(std::move(directory), getObjectBoxModel().definition, options);
}

QCoro::Task<std::shared_ptr<ObjectBox>> ObjectBox::create() {
    ObjectBoxOptions options;
    auto creating = create(std::move(options));
    co_return co_await std::move(creating);
}

QCoro::Task<std::shared_ptr<ObjectBox>> ObjectBox::create(ObjectBoxOptions options) {
    // For example, the documents folder /home/u/Documents gives /home/u/Documents/obx-v0.5, with
    // backslashes on Windows.
    const QString directory =
        QDir::toNativeSeparators(QDir(documentsFolder(options.documentsFolder)).filePath(kDirectoryName));
    auto opening = openStore(directory, options.store);
    std::shared_ptr<Store> store = co_await std::move(opening);
    co_return std::make_shared<ObjectBox>(std::move(store));
}

// The boxes take the member store, not the moved-from parameter; this works because store is
// declared before them.
ObjectBox::ObjectBox(std::shared_ptr<Store> openStore)
    : store(std::move(openStore)), schoolBox(store, getObjectBoxModel().schoolBinding),
      deviceBox(store, getObjectBoxModel().deviceBinding), configFileBox(store, getObjectBoxModel().configFileBinding) {
}

Query<ConfigFileDB> ObjectBox::dbQueryCfgMac() const {
    return configFileBox.query(QueryCondition{QueryCondition::Kind::endsWith, ConfigFileDB_::mac});
}

Query<DeviceDB> ObjectBox::dbQueryDeviceMac() const {
    return deviceBox.query(QueryCondition{QueryCondition::Kind::endsWith, DeviceDB_::mac});
}

Query<DeviceDB> ObjectBox::dbQueryDeviceIp() const {
    return deviceBox.query(QueryCondition{QueryCondition::Kind::equals, DeviceDB_::dbIp});
}

std::shared_ptr<ObjectBox> objectbox() {
    if (!processHolder()) {
        throw ks::StateError(QStringLiteral("The store is not open yet"));
    }
    return processHolder();
}

// Replaces the holder; passing null makes objectbox() throw again.
void setObjectbox(std::shared_ptr<ObjectBox> holder) { processHolder() = std::move(holder); }

} // namespace tidewell
