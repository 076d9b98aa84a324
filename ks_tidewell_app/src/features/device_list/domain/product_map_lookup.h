#pragma once

#include "ks_tidewell_app/src/features/device_list/domain/product_map_entry.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace tidewell {

// Look-ups in a decoded product map. A map without the object "deviceName" fails every look-up
// with an Exception; a product or member it does not list is none.
class ProductMapLookup {
public:
    // The product under a device type name or a microphone model.
    static ProductMapEntry product(const nlohmann::ordered_json &map, const QString &key);

    // The first product key, in the map's own order, whose "hwdevtype" is the given text.
    static std::optional<QString> firstKeyWithHwdevtype(const nlohmann::ordered_json &map, const QString &hwdevtype);

private:
    static const nlohmann::ordered_json &products(const nlohmann::ordered_json &map);
    static std::optional<QString> member(const nlohmann::ordered_json &product, const char *name);
};

} // namespace tidewell
