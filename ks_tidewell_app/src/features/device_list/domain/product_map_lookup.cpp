/*
 * Reads products out of a decoded product map. Both public look-ups go through products, which
 * throws when "deviceName" is missing or is not an object. They read text members through member,
 * which turns anything absent or of another type into none.
 */
#include "ks_tidewell_app/src/features/device_list/domain/product_map_lookup.h"

#include "ks_firmware_loader/src/async/exceptions.h"

namespace tidewell {

namespace {

constexpr const char *kProductsMember = "deviceName";
constexpr const char *kHwdevtypeMember = "hwdevtype";
constexpr const char *kDisplayNameMember = "displayName";
constexpr const char *kRenameApiMember = "renameApi";

} // namespace

ProductMapEntry ProductMapLookup::product(const nlohmann::ordered_json &map, const QString &key) {
    const nlohmann::ordered_json &all = products(map);
    const auto found = all.find(key.toStdString());
    if (found == all.end()) {
        // A key the map lacks gives an entry whose three members are all none.
        return {};
    }
    return {member(*found, kHwdevtypeMember), member(*found, kDisplayNameMember), member(*found, kRenameApiMember)};
}

std::optional<QString> ProductMapLookup::firstKeyWithHwdevtype(const nlohmann::ordered_json &map,
                                                               const QString &hwdevtype) {
    // ordered_json keeps the map's own order, so the first match is the earliest product written;
    // a product without a text "hwdevtype" never matches.
    for (const auto &[key, product] : products(map).items()) {
        if (member(product, kHwdevtypeMember) == hwdevtype) {
            return QString::fromStdString(key);
        }
    }
    return std::nullopt;
}

const nlohmann::ordered_json &ProductMapLookup::products(const nlohmann::ordered_json &map) {
    const auto found = map.find(kProductsMember);
    if (found == map.end() || !found->is_object()) {
        throw ks::Exception(QStringLiteral("The product map has no \"%1\" object").arg(QLatin1String(kProductsMember)));
    }
    return *found;
}

std::optional<QString> ProductMapLookup::member(const nlohmann::ordered_json &product, const char *name) {
    // A product that is not an object, such as a bare text, counts as having no members.
    if (!product.is_object()) {
        return std::nullopt;
    }
    const auto found = product.find(name);
    if (found == product.end() || !found->is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(found->get<std::string>());
}

} // namespace tidewell
