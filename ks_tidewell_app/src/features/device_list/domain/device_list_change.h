#pragma once

#include <cstddef>
#include <vector>

namespace tidewell {

// What the latest publication of the device list changed, so that a table can update its rows
// in place instead of reading the whole list again.
struct DeviceListChange {
    // The list was given whole: read it all again.
    bool whole = false;
    // Rows removed, as positions in the list before; the rows after them moved up.
    std::vector<std::size_t> removed;
    // Rows whose record was replaced or changed in place, as positions in the new list.
    std::vector<std::size_t> changed;
    // Rows added at the end, as positions in the new list.
    std::vector<std::size_t> appended;

    bool operator==(const DeviceListChange &other) const = default;
};

} // namespace tidewell
