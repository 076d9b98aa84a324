#include "ks_tidewell_app/src/features/database/data/store/store.h"

#include "ks_tidewell_app/src/features/database/data/store/store_exception.h"
#include "ks_tidewell_app/src/features/database/data/store/store_file_access.h"
#include "ks_tidewell_app/src/features/database/data/store/store_file_check.h"
#include "ks_tidewell_app/src/features/database/data/store/store_file_kinds.h"

#include "ks_firmware_loader/src/async/error_text.h"
#include "ks_firmware_loader/src/async/exceptions.h"

#include <QCoreApplication>
#include <QDir>

namespace tidewell {

namespace {

QString openFailure(const QString &directory, const QString &reason) {
    return QStringLiteral("The store in \"%1\" cannot be opened, and is left as it is: %2").arg(directory, reason);
}

} // namespace

QCoro::Task<std::shared_ptr<Store>> Store::open(QString directory, ModelDefinition model, StoreOptions options) {
    auto schema = std::make_shared<const StoreSchema>(std::move(model));
    // The constructor is private, so make_shared cannot reach it and the pointer is built from
    // new.
    const std::shared_ptr<Store> store(new Store(std::move(directory), std::move(schema), options));
    try {
        co_await store->openConnections();
    } catch (const StoreException &error) {
        // Only a StoreException is rewrapped so that it names the folder; any other failure passes
        // through unchanged.
        throw StoreException(openFailure(store->directory_, error.message()));
    }
    co_return store;
}

std::shared_ptr<Store> Store::locked(const std::weak_ptr<Store> &store) {
    auto alive = store.lock();
    if (!alive) {
        throw ks::StateError(QStringLiteral("The store is closed"));
    }
    return alive;
}

Store::Store(QString directory, std::shared_ptr<const StoreSchema> schema, StoreOptions options)
    : directory_(std::move(directory)), schema_(std::move(schema)), options_(options) {
    pollTimer_.setInterval(options_.watchPollInterval);
    // The timer is a member, so it dies with the Store and cannot fire this lambda afterwards.
    QObject::connect(&pollTimer_, &QTimer::timeout, [this] { lookForCommits(); });
}

Store::~Store() = default;

QCoro::Task<> Store::openConnections() {
    // This holds the Store across the co_await, because the coroutine uses its members after the
    // worker answers. shared_from_this needs the Store to be owned by a shared_ptr already, which
    // open ensures.
    const auto keepAlive = shared_from_this();
    const QString path = QDir(directory_).filePath(kFileName);
    ks::Completer<std::monostate> opened;
    // The job runs on the worker thread, so it captures copies of everything it reads. The
    // connection it fills stays in the worker's slot for later submit jobs.
    worker_.post([directory = directory_, path, schema = schema_, options = options_, opened,
                  poster = handoff_.poster()](std::unique_ptr<StoreConnection> &connection) mutable {
        try {
            // The checks run in this order: folder creation, rights, file kinds, then content. All
            // of them come before anything opens the real file for writing.
            if (!QDir().mkpath(directory)) {
                throw StoreException(QStringLiteral("the folder cannot be created"));
            }
            StoreFileAccess::verifyWritable(directory, path);
            StoreFileKinds::verifyRegular(path);
            StoreFileCheck::verify(path, *schema, options.recordReaders);
            connection = std::make_unique<StoreConnection>(path, schema, options);
            connection->prepare();
            poster.post([opened]() mutable { opened.complete(std::monostate{}); });
        } catch (...) {
            // On failure the worker's slot is emptied, so no half-prepared connection is kept.
            connection.reset();
            poster.post([opened, error = std::current_exception()]() mutable { opened.completeError(error); });
        }
    });
    co_await opened;
    // The loop's connection opens only after the worker has prepared the schema and switched to
    // write-ahead logging.
    loopConnection_ = std::make_unique<StoreConnection>(path, schema_, options_);
    // These baselines mean the first poll reports only commits made after opening.
    seenDataVersion_ = loopConnection_->dataVersion();
    seenVersions_ = loopConnection_->boxVersions();
}

StoreConnection &Store::loopConnection() {
    affinity_.check();
    return *loopConnection_;
}

void Store::committed(int entityId, qint64 version) {
    affinity_.check();
    // operator[] inserts 0 for a box not yet seen, so any positive version counts as new.
    qint64 &seen = seenVersions_[entityId];
    // Each version notifies only once, whichever path reports it first. For example, with seen at
    // 3, a poll reporting 3 is ignored and a commit with 4 fires.
    if (version <= seen) {
        return;
    }
    seen = version;
    changesOf(entityId).add(std::monostate{});
}

ks::Subscription Store::watch(int entityId, std::function<void()> onChange) {
    affinity_.check();
    // A failing watcher is logged, so it can neither fail the commit that told it nor reach the event loop.
    auto call =
        std::make_shared<const std::function<void()>>([onChange = std::move(onChange), logger = options_.logger] {
            try {
                onChange();
            } catch (...) {
                logger->warning(QStringLiteral("A store watcher failed: ") + ks::errorText(std::current_exception()));
            }
        });
    auto listening =
        std::make_shared<ks::Subscription>(changesOf(entityId).listen([call](const std::monostate &) { (*call)(); }));
    // The first call is queued on the application object, so it comes from the event loop after
    // watch has returned, never inside it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [pending = std::weak_ptr<const std::function<void()>>(call)] {
            if (const auto alive = pending.lock()) {
                (*alive)();
            }
        },
        Qt::QueuedConnection);
    // The timer starts with the first watcher. lookForCommits stops it once no stream has a
    // listener.
    if (!pollTimer_.isActive()) {
        pollTimer_.start();
    }
    // Ending the subscription drops the last hold on the call, so a first call not yet made is dropped too.
    return ks::Subscription([listening, call]() mutable {
        listening->cancel();
        call.reset();
    });
}

ks::BroadcastStream<std::monostate> &Store::changesOf(int entityId) {
    // Streams are made on first use and kept even after their listeners leave.
    auto &stream = changes_[entityId];
    if (!stream) {
        stream = std::make_unique<ks::BroadcastStream<std::monostate>>();
    }
    return *stream;
}

void Store::lookForCommits() {
    // Polling stops here rather than when a subscription ends.
    if (!anyoneWatches()) {
        pollTimer_.stop();
        return;
    }
    try {
        const qint64 dataVersion = loopConnection_->dataVersion();
        // An unchanged value means no other connection has committed since the last look, so the
        // version table is not read.
        if (dataVersion == seenDataVersion_) {
            return;
        }
        seenDataVersion_ = dataVersion;
        // Each version goes through committed, which drops versions already seen.
        for (const auto &[entityId, version] : loopConnection_->boxVersions()) {
            committed(entityId, version);
        }
    } catch (...) {
        // The failure is only logged; the next tick tries again.
        options_.logger->warning(QStringLiteral("Store watch cannot look for changes: ") +
                                 ks::errorText(std::current_exception()));
    }
}

bool Store::anyoneWatches() const {
    for (const auto &[entityId, stream] : changes_) {
        if (stream->hasListener()) {
            return true;
        }
    }
    return false;
}

} // namespace tidewell
