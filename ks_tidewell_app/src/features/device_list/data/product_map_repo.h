#pragma once

#include "ks_tidewell_app/src/utils/providers/provider.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

namespace tidewell {

// Reads the product map that comes with the tool: device type names and microphone models
// under "deviceName", each with its "hwdevtype", "displayName" and "renameApi".
class ProductMapRepo {
public:
    static inline const QString kAssetPath = QStringLiteral("assets/productmap/productmap.json");

    explicit ProductMapRepo(QString assetPath = kAssetPath) : assetPath_(std::move(assetPath)) {}

    const QString &assetPath() const { return assetPath_; }

    // The map decoded anew for each call, members in the asset's own order, so every caller
    // owns its copy. Fails with the asset loader's or the decoder's error.
    QCoro::Task<nlohmann::ordered_json> _loadFromAssets() const;

private:
    QString assetPath_;
};

// A new repository whenever it is made; released when unwatched.
extern const Provider<ProductMapRepo> productMapRepoProvider;

} // namespace tidewell
