#pragma once

#include "ks_tidewell_app/src/features/database/data/store/model_definition.h"
#include "ks_tidewell_app/src/features/database/data/store/store_connection.h"
#include "ks_tidewell_app/src/features/database/data/store/store_options.h"
#include "ks_tidewell_app/src/features/database/data/store/store_schema.h"
#include "ks_tidewell_app/src/features/database/data/store/store_worker.h"

#include "ks_firmware_loader/src/async/broadcast_stream.h"
#include "ks_firmware_loader/src/async/completer.h"
#include "ks_firmware_loader/src/async/loop_handoff.h"
#include "ks_firmware_loader/src/async/subscription.h"
#include "ks_firmware_loader/src/async/thread_affinity.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QTimer>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <variant>

namespace tidewell {

// An open store: one SQLite file in a folder, reached through two connections. The worker
// thread's connection runs the asynchronous operations in order; the event loop's runs the
// synchronous reads. Both see every commit (write-ahead logging, with a busy time-out).
// Made, used and destroyed on the event loop's thread; operations keep it alive until they end.
class Store : public std::enable_shared_from_this<Store> {
public:
    // The file inside the folder. Other files in the folder are left alone.
    static inline const QString kFileName = QStringLiteral("tidewell-store.sqlite3");

    // Creates the folder and the store when missing, or opens the store made there before with
    // the same model. Fails with StoreException naming the folder otherwise (a folder or store
    // file this user cannot write, a store file that is no regular file, a damaged file, a file
    // that is no store of ours, a store made with another model); such a file is never changed or
    // removed.
    static QCoro::Task<std::shared_ptr<Store>> open(QString directory, ModelDefinition model, StoreOptions options);

    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    // The store a relation was bound to. Fails with StateError when it has been closed.
    static std::shared_ptr<Store> locked(const std::weak_ptr<Store> &store);

    const QString &directory() const { return directory_; }
    const StoreSchema &schema() const { return *schema_; }

    // Runs work(connection) on the worker thread and settles the completer on the event loop
    // with its result or failure. Work must own everything it reads (copies made here).
    template <typename R, typename Work>
    ks::Completer<R> submit(Work work) {
        affinity_.check();
        ks::Completer<R> done;
        worker_.post([work = std::move(work), done,
                      poster = handoff_.poster()](std::unique_ptr<StoreConnection> &connection) mutable {
            try {
                R result = work(*connection);
                poster.post([done, result = std::move(result)]() mutable { done.complete(std::move(result)); });
            } catch (...) {
                poster.post([done, error = std::current_exception()]() mutable { done.completeError(error); });
            }
        });
        return done;
    }

    // The event loop's connection, for synchronous reads.
    StoreConnection &loopConnection();

    // After a commit through this store: tells the box's watchers, unless they heard of it.
    void committed(int entityId, qint64 version);

    // Calls onChange from the event loop once soon, then after each commit that changed the
    // box, through any connection, until the subscription ends.
    [[nodiscard]] ks::Subscription watch(int entityId, std::function<void()> onChange);

private:
    Store(QString directory, std::shared_ptr<const StoreSchema> schema, StoreOptions options);

    QCoro::Task<> openConnections();
    ks::BroadcastStream<std::monostate> &changesOf(int entityId);
    void lookForCommits();
    bool anyoneWatches() const;

    QString directory_;
    std::shared_ptr<const StoreSchema> schema_;
    StoreOptions options_;
    std::unique_ptr<StoreConnection> loopConnection_;
    std::map<int, std::unique_ptr<ks::BroadcastStream<std::monostate>>> changes_;
    std::map<int, qint64> seenVersions_;
    qint64 seenDataVersion_ = 0;
    QTimer pollTimer_;
    ks::ThreadAffinity affinity_;
    ks::LoopHandoff handoff_;
    // Last: stopped first, while everything its jobs may post back to still exists.
    StoreWorker worker_;
};

} // namespace tidewell
