/*
 * Shows a picture for the connected microphone. Each change of the connection repository clears
 * the picture and starts a detached look-up of the model's display name in the product map. A
 * counter tags each look-up, and a result is shown only if no newer look-up has begun. That way a
 * slow answer for an older record cannot replace a newer one.
 */
#include "ks_tidewell_app/src/features/mic_update/presentation/mic_picture_model.h"

#include "ks_tidewell_app/src/features/device_list/data/product_map_repo.h"
#include "ks_tidewell_app/src/features/device_list/domain/product_map_lookup.h"
#include "ks_tidewell_app/src/features/mic_update/data/mic_connection_repo.h"
#include "ks_tidewell_app/src/utils/loggers.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/detached_task.h"

#include <QPointer>

#include <optional>

namespace tidewell {

namespace {

QCoro::Task<> findPicture(std::shared_ptr<const ProductMapRepo> repo, QString model,
                          std::function<void(QUrl)> show) {
    const nlohmann::ordered_json map = co_await repo->_loadFromAssets();
    const std::optional<QString> displayName = ProductMapLookup::product(map, model).displayName;
    if (displayName && !displayName->isEmpty()) {
        // Example: display name "Foo" gives qrc:/assets/images/Foo_resized.png. An empty or
        // missing name shows nothing.
        show(QUrl(QStringLiteral("qrc:/") + MicPictureModel::kImageFolder + *displayName +
                  MicPictureModel::kImageSuffix));
    }
}

} // namespace

void MicPictureModel::watch(ProviderContainer &container) {
    keep(container.listen(micConnectionRepoProvider, [this] { lookUp(); }));
    // Also run once now, for the connection already present when the model is first watched.
    lookUp();
}

void MicPictureModel::lookUp() {
    // Cleared first, so a missing connection, a record without a model or a look-up still under
    // way all show no picture.
    show(QUrl());
    const auto &connection = container().read(micConnectionRepoProvider)->state();
    if (!connection || !connection->info.model) {
        return;
    }
    // Example: records arriving one after another start look-ups 1 and 2, and only the callback
    // tagged 2 may show its result.
    const int lookUp = ++lookUps_;
    QPointer<MicPictureModel> self(this);
    std::function<void(QUrl)> showFound = [self, lookUp](QUrl source) {
        // Only the look-up of the record shown now may fill the square.
        if (self && self->lookUps_ == lookUp) {
            self->show(std::move(source));
        }
    };
    // A failed look-up, such as a map that cannot load, is only logged, and the picture stays
    // empty.
    ks::runDetached(findPicture(container().read(productMapRepoProvider), *connection->info.model, showFound),
                    [](const QString &errorText) {
                        presentationLogger().warning(QStringLiteral("MicPicture: ") + errorText);
                    });
}

void MicPictureModel::show(QUrl source) {
    if (source_ != source) {
        source_ = std::move(source);
        emit sourceChanged();
    }
}

} // namespace tidewell
