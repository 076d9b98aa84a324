#pragma once

#include "ks_tidewell_app/src/features/database/data/store/row_reader.h"
#include "ks_tidewell_app/src/features/database/data/store/sql_value.h"

#include <functional>
#include <memory>
#include <vector>

namespace tidewell {

class Store;

// How objects of one entity become rows and back: one value per model property, in property
// order. The functions are pure, so the worker thread may call them too.
template <typename T>
struct EntityBinding {
    int entityId = 0;
    std::function<qint64(const T &)> id;
    std::function<void(T &, qint64)> setId;
    // May fail (a value the store cannot hold); then nothing is written.
    std::function<SqlRow(const T &)> write;
    // A NULL column is an absent field and reads as its default. Relations are bound to store.
    std::function<std::shared_ptr<T>(const RowReader &, const std::weak_ptr<Store> &store)> read;

    // The objects of every row that select passes to its visit function, in order.
    template <typename Select>
    std::vector<std::shared_ptr<T>> readAll(const std::weak_ptr<Store> &store, Select select) const {
        std::vector<std::shared_ptr<T>> objects;
        select([&](const RowReader &row) { objects.push_back(read(row, store)); });
        return objects;
    }
};

} // namespace tidewell
