#pragma once

#include "ks_tidewell_app/src/features/device_list/data/product_map_repo.h"
#include "ks_tidewell_app/src/features/mic_update/data/mic_product_names.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"

#include <memory>

namespace tidewell {

// The microphone models' display names as the product map asset gives them.
class ProductMapMicNames : public MicProductNames {
public:
    explicit ProductMapMicNames(std::shared_ptr<const ProductMapRepo> repo) : repo_(std::move(repo)) {}

    // Fails with the asset's or the decoder's error, or when "deviceName" has no entry for the model.
    QCoro::Task<std::optional<QString>> displayNameOf(QString model) const override;

private:
    std::shared_ptr<const ProductMapRepo> repo_;
};

// The product map's names through a repository of its own; released when nothing holds it.
extern const Provider<MicProductNames> micProductNamesProvider;

} // namespace tidewell
