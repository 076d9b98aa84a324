#pragma once

#include "ks_tidewell_app/src/features/database/data/objectbox_model.h"
#include "ks_tidewell_app/src/features/database/data/store/box.h"
#include "ks_tidewell_app/src/features/database/data/store/query.h"
#include "ks_tidewell_app/src/features/database/data/store/store.h"
#include "ks_tidewell_app/src/features/database/data/store/store_options.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace tidewell {

struct ObjectBoxOptions {
    // Where "obx-v0.5" is made; empty: the user's documents folder.
    QString documentsFolder;
    StoreOptions store;
};

// The readers of getObjectBoxModel()'s entities, with which opening checks every stored record.
RecordReaders objectBoxRecordReaders();

// Opens (creating when needed) the store in the directory with getObjectBoxModel(), after reading
// every stored record through the model's readers.
QCoro::Task<std::shared_ptr<Store>> openStore(QString directory, StoreOptions options);

// The open store with its three boxes, each made once, in the order school, device,
// configuration file. Nothing ever closes the store while the holder lives.
class ObjectBox {
public:
    static inline const QString kDirectoryName = QStringLiteral("obx-v0.5");

    // Opens the store in "obx-v0.5" under the documents folder. Fails with StoreException when
    // the documents folder cannot be found or the store cannot be opened.
    static QCoro::Task<std::shared_ptr<ObjectBox>> create();
    static QCoro::Task<std::shared_ptr<ObjectBox>> create(ObjectBoxOptions options);

    explicit ObjectBox(std::shared_ptr<Store> openStore);

    const std::shared_ptr<Store> store;
    const Box<SchoolDB> schoolBox;
    const Box<DeviceDB> deviceBox;
    const Box<ConfigFileDB> configFileBox;

    // A new query at each call, which the caller closes: `mac` ends with a text parameter
    // (initially "").
    Query<ConfigFileDB> dbQueryCfgMac() const;
    // A new query at each call: `mac` ends with a text parameter (initially "").
    Query<DeviceDB> dbQueryDeviceMac() const;
    // A new query at each call: `dbIp` equals an integer parameter (initially 0).
    Query<DeviceDB> dbQueryDeviceIp() const;
};

// The holder of the run, set once by start-up; every repository reaches the store through it.
// Fails with StateError before it is set.
std::shared_ptr<ObjectBox> objectbox();
void setObjectbox(std::shared_ptr<ObjectBox> holder);

} // namespace tidewell
