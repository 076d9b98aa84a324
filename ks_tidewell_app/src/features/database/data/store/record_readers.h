#pragma once

#include "ks_tidewell_app/src/features/database/data/store/entity_binding.h"
#include "ks_tidewell_app/src/features/database/data/store/row_reader.h"

#include <functional>
#include <map>

namespace tidewell {

// Reads one stored row into its object and drops it; fails as the store's own read would.
using RecordReader = std::function<void(const RowReader &)>;
// By entity id.
using RecordReaders = std::map<int, RecordReader>;

// The binding's own read, with its relations bound to no store, so nothing is loaded through them.
template <typename T>
RecordReader recordReaderOf(const EntityBinding<T> &binding) {
    return [&binding](const RowReader &row) { binding.read(row, std::weak_ptr<Store>()); };
}

} // namespace tidewell
