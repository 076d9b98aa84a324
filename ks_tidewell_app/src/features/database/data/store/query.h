#pragma once

#include "ks_tidewell_app/src/features/database/data/store/entity_binding.h"
#include "ks_tidewell_app/src/features/database/data/store/query_condition.h"
#include "ks_tidewell_app/src/features/database/data/store/store.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <vector>

namespace tidewell {

// A query on one box with one condition or none. It belongs to its reader, who sets the
// parameter, runs it and closes it. Results come in id order.
template <typename T>
class Query {
public:
    using Pointer = std::shared_ptr<T>;

    // Fails with ArgumentError when the condition does not fit the property: "ends with" needs
    // a text property with an "ends with" index, "equals" an integer property.
    Query(std::shared_ptr<Store> store, const EntityBinding<T> &binding, QueryCondition condition)
        : store_(std::move(store)), binding_(&binding), condition_(condition) {
        if (condition_.kind == QueryCondition::Kind::endsWith) {
            parameter_ = QString();
            checkProperty([](const ModelProperty &p) { return p.type == PropertyType::String && p.endsWithIndex; });
        } else if (condition_.kind == QueryCondition::Kind::equals) {
            parameter_ = qint64(0);
            checkProperty([](const ModelProperty &p) {
                return p.type != PropertyType::String && p.type != PropertyType::ByteVector;
            });
        }
    }

    // The text an "ends with" condition on the property looks for (initially "").
    void setParameter(int propertyId, QString value) {
        expectParameter(propertyId, QueryCondition::Kind::endsWith);
        parameter_ = std::move(value);
    }

    // The value an "equals" condition on the property looks for (initially 0).
    void setParameter(int propertyId, qint64 value) {
        expectParameter(propertyId, QueryCondition::Kind::equals);
        parameter_ = value;
    }

    // Runs now, on the event loop's connection.
    std::vector<Pointer> find() const {
        expectOpen();
        StoreConnection &connection = store_->loopConnection();
        return binding_->readAll(store_, [&](const StoreConnection::Visit &visit) {
            connection.find(binding_->entityId, condition_, parameter_, visit);
        });
    }

    // Runs on the worker thread with the parameter as it is now, whatever is set later.
    QCoro::Task<std::vector<Pointer>> findAsync() const {
        const std::shared_ptr<Store> store = store_;
        auto done = store->template submit<std::vector<Pointer>>(finder());
        co_return co_await done;
    }

    // The find with the parameter as it is now, to run in a job of the store's worker.
    std::function<std::vector<Pointer>(StoreConnection &)> finder() const {
        expectOpen();
        return [binding = binding_, weakStore = std::weak_ptr<Store>(store_), condition = condition_,
                parameter = parameter_](StoreConnection &connection) {
            return binding->readAll(weakStore, [&](const StoreConnection::Visit &visit) {
                connection.find(binding->entityId, condition, parameter, visit);
            });
        };
    }

    // Calls onChange from the event loop once soon, then after each commit that changed the
    // box, from any connection; run the query there to get the new results.
    [[nodiscard]] ks::Subscription watch(std::function<void()> onChange) const {
        expectOpen();
        return store_->watch(binding_->entityId, std::move(onChange));
    }

    // Later runs fail with StateError.
    void close() { closed_ = true; }

private:
    template <typename Fits>
    void checkProperty(Fits fits) const {
        const ModelEntity &entity = store_->schema().model().entity(binding_->entityId);
        const int index = entity.indexOf(condition_.propertyId);
        if (index < 0 || !fits(entity.properties[std::size_t(index)])) {
            throw ks::ArgumentError(QStringLiteral("Property %1 of %2 does not take this condition")
                                        .arg(condition_.propertyId)
                                        .arg(entity.name));
        }
    }

    void expectParameter(int propertyId, QueryCondition::Kind kind) const {
        if (condition_.kind != kind || condition_.propertyId != propertyId) {
            throw ks::ArgumentError(QStringLiteral("The query has no such parameter on property %1").arg(propertyId));
        }
    }

    void expectOpen() const {
        if (closed_) {
            throw ks::StateError(QStringLiteral("Query is closed"));
        }
    }

    std::shared_ptr<Store> store_;
    const EntityBinding<T> *binding_;
    QueryCondition condition_;
    SqlValue parameter_;
    bool closed_ = false;
};

} // namespace tidewell
