#pragma once

namespace tidewell {

// How many devices each group of the split holds, and how many are listed, hidden ones included.
struct DeviceListCounts {
    int highlighted = 0;
    int others = 0;
    int total = 0;

    friend bool operator==(const DeviceListCounts &, const DeviceListCounts &) = default;
};

} // namespace tidewell
