/*
 * Answers display-name lookups for microphone models from the product map. At each call it loads
 * the map through the product map repository and reads the model's entry under the products
 * member.
 */
#include "ks_tidewell_app/src/features/mic_update/data/product_map_mic_names.h"

#include "ks_tidewell_app/src/features/device_list/domain/product_map_lookup.h"

#include "ks_tidewell_app/src/utils/providers/provider_ref.h"

#include "ks_firmware_loader/src/async/exceptions.h"

namespace tidewell {

namespace {

// The member of the map that is keyed by model.
constexpr const char *kProductsMember = "deviceName";

// Takes the repository by value, so the task does not depend on this object living on.
QCoro::Task<std::optional<QString>> lookUp(std::shared_ptr<const ProductMapRepo> repo, QString model) {
    const nlohmann::ordered_json map = co_await repo->_loadFromAssets();
    const ProductMapEntry entry = ProductMapLookup::product(map, model);
    // The model's presence is checked on the raw map, so a missing model fails with a message that
    // names it.
    if (!map.at(kProductsMember).contains(model.toStdString())) {
        throw ks::Exception(QStringLiteral("The product map has no entry for ") + model);
    }
    co_return entry.displayName;
}

} // namespace

QCoro::Task<std::optional<QString>> ProductMapMicNames::displayNameOf(QString model) const {
    return lookUp(repo_, std::move(model));
}

const Provider<MicProductNames> micProductNamesProvider{
    QStringLiteral("micProductNamesProvider"), ProviderLifetime::releasedWhenUnwatched,
    [](ProviderRef &ref) { return std::make_shared<ProductMapMicNames>(ref.read(productMapRepoProvider)); }};

} // namespace tidewell
