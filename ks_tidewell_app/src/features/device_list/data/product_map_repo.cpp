#include "ks_tidewell_app/src/features/device_list/data/product_map_repo.h"

#include "ks_tidewell_app/src/features/device_list/data/json_decoding.h"
#include "ks_tidewell_app/src/utils/asset_loader.h"

namespace tidewell {

namespace {

// Takes the path by value, so the task does not depend on the repository living on.
QCoro::Task<nlohmann::ordered_json> loadMap(QString assetPath) {
    const QString text = co_await AssetLoader::loadString(assetPath);
    co_return decodeJson(text);
}

} // namespace

QCoro::Task<nlohmann::ordered_json> ProductMapRepo::_loadFromAssets() const { return loadMap(assetPath_); }

const Provider<ProductMapRepo> productMapRepoProvider{QStringLiteral("productMapRepoProvider"),
                                                      ProviderLifetime::releasedWhenUnwatched,
                                                      [](ProviderRef &) { return std::make_shared<ProductMapRepo>(); }};

} // namespace tidewell
