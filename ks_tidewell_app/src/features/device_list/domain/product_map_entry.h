#pragma once

#include <QString>

#include <optional>

namespace tidewell {

// One product of the product map; every member is none when the map leaves it out.
struct ProductMapEntry {
    // The hardware device type id, four lower-case hexadecimal digits.
    std::optional<QString> hwdevtype;
    // The product name shown to the user.
    std::optional<QString> displayName;
    // For network devices, the path on the device's web server that renames it.
    std::optional<QString> renameApi;
};

} // namespace tidewell
