#pragma once

#include "ks_tidewell_app/src/features/database/data/store/entity_binding.h"
#include "ks_tidewell_app/src/features/database/data/store/query.h"
#include "ks_tidewell_app/src/features/database/data/store/store.h"

#include <QCoro/QCoroTask>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace tidewell {

// The objects of one entity in a store. The asynchronous operations copy what they write when
// called, run on the store's worker thread and complete on the event loop; each write is one
// transaction.
template <typename T>
class Box {
public:
    using Pointer = std::shared_ptr<T>;

    Box(std::shared_ptr<Store> store, const EntityBinding<T> &binding) : store_(std::move(store)), binding_(&binding) {}

    // Id 0 inserts under a new id, never one given before; any other id replaces the stored
    // object of that id, and fails with StoreException when there is none (it was removed).
    // The id is written into the object itself and given back.
    QCoro::Task<qint64> put(Pointer object) const {
        const EntityBinding<T> *binding = binding_;
        std::vector<Pointer> objects{std::move(object)};
        auto storing = putMany(std::move(objects));
        const std::vector<Pointer> stored = co_await std::move(storing);
        co_return binding->id(*stored.front());
    }

    // As put, in one transaction; gives the same objects, their ids set.
    QCoro::Task<std::vector<Pointer>> putMany(std::vector<Pointer> objects) const {
        const std::shared_ptr<Store> store = store_;
        const EntityBinding<T> *binding = binding_;
        std::vector<SqlRow> rows;
        rows.reserve(objects.size());
        for (const Pointer &object : objects) {
            rows.push_back(binding->write(*object));
        }
        auto done = store->template submit<WriteOutcome>(
            [entityId = binding->entityId, rows = std::move(rows)](StoreConnection &connection) {
                return connection.put(entityId, rows);
            });
        const WriteOutcome outcome = co_await done;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            binding->setId(*objects[i], outcome.ids[i]);
        }
        store->committed(binding->entityId, outcome.version);
        co_return objects;
    }

    // As put, but in place of the first object that the query finds and `replaces` accepts,
    // taking its id; under a new id when there is none. The find and the put are one job of the
    // store's worker, its only writer, so no other write comes between them: two such puts at
    // once never both insert. `replaces` runs on the worker thread.
    QCoro::Task<qint64> putReplacing(Pointer object, Query<T> query, std::function<bool(const T &)> replaces) const {
        const std::shared_ptr<Store> store = store_;
        const EntityBinding<T> *binding = binding_;
        auto done =
            store->template submit<WriteOutcome>([binding, find = query.finder(), replaces = std::move(replaces),
                                                  copy = T(*object)](StoreConnection &connection) mutable {
                const std::vector<Pointer> found = find(connection);
                const auto replaced = std::find_if(found.begin(), found.end(),
                                                   [&](const Pointer &candidate) { return replaces(*candidate); });
                binding->setId(copy, replaced == found.end() ? 0 : binding->id(**replaced));
                return connection.put(binding->entityId, {binding->write(copy)});
            });
        const WriteOutcome outcome = co_await done;
        binding->setId(*object, outcome.ids.front());
        store->committed(binding->entityId, outcome.version);
        co_return outcome.ids.front();
    }

    // The object, or null when none has the id.
    QCoro::Task<Pointer> get(qint64 id) const {
        auto reading = read([id, entityId = binding_->entityId](StoreConnection &connection, const auto &visit) {
            connection.findById(entityId, id, visit);
        });
        const std::vector<Pointer> found = co_await std::move(reading);
        co_return found.empty() ? nullptr : found.front();
    }

    QCoro::Task<std::vector<Pointer>> getAll() const {
        return read([entityId = binding_->entityId](StoreConnection &connection, const auto &visit) {
            connection.find(entityId, QueryCondition{}, SqlValue{}, visit);
        });
    }

    // The objects whose relation points at the target, in id order.
    QCoro::Task<std::vector<Pointer>> linked(int relationPropertyId, qint64 targetId) const {
        return read([entityId = binding_->entityId, relationPropertyId, targetId](StoreConnection &connection,
                                                                                   const auto &visit) {
            connection.findLinked(entityId, relationPropertyId, targetId, visit);
        });
    }

    // Whether an object had the id.
    QCoro::Task<bool> remove(qint64 id) const {
        std::vector<qint64> ids{id};
        auto removing = removeMany(std::move(ids));
        const int removed = co_await std::move(removing);
        co_return removed > 0;
    }

    // How many of the ids had an object.
    QCoro::Task<int> removeMany(std::vector<qint64> ids) const {
        const std::shared_ptr<Store> store = store_;
        const int entityId = binding_->entityId;
        auto done = store->template submit<WriteOutcome>(
            [entityId, ids = std::move(ids)](StoreConnection &connection) { return connection.remove(entityId, ids); });
        const WriteOutcome outcome = co_await done;
        store->committed(entityId, outcome.version);
        co_return outcome.removed;
    }

    Query<T> query() const { return Query<T>(store_, *binding_, QueryCondition{}); }
    Query<T> query(QueryCondition condition) const { return Query<T>(store_, *binding_, condition); }

    // Synchronous reads on the event loop's connection, for loading relations.
    Pointer getNow(qint64 id) const {
        const std::vector<Pointer> found = binding_->readAll(store_, [&](const StoreConnection::Visit &visit) {
            store_->loopConnection().findById(binding_->entityId, id, visit);
        });
        return found.empty() ? nullptr : found.front();
    }

    std::vector<Pointer> linkedNow(int relationPropertyId, qint64 targetId) const {
        return binding_->readAll(store_, [&](const StoreConnection::Visit &visit) {
            store_->loopConnection().findLinked(binding_->entityId, relationPropertyId, targetId, visit);
        });
    }

private:
    template <typename Select>
    QCoro::Task<std::vector<Pointer>> read(Select select) const {
        const std::shared_ptr<Store> store = store_;
        auto done = store->template submit<std::vector<Pointer>>(
            [binding = binding_, weakStore = std::weak_ptr<Store>(store), select](StoreConnection &connection) {
                return binding->readAll(weakStore,
                                        [&](const StoreConnection::Visit &visit) { select(connection, visit); });
            });
        co_return co_await done;
    }

    std::shared_ptr<Store> store_;
    const EntityBinding<T> *binding_;
};

} // namespace tidewell
