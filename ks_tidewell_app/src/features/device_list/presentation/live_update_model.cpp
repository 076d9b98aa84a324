/*
 * Bridges a device's firmware-update channels to QML. After QML has set address and
 * followProgress, componentComplete subscribes to the service's status channel and, when asked,
 * its progress channel. It then turns each event into a QVariant and copies it into the model's
 * fields. Progress and status events share one changed signal, and shown tells the view which kind
 * came last.
 */
#include "ks_tidewell_app/src/features/device_list/presentation/live_update_model.h"

#include "ks_tidewell_app/src/features/firmware_update/application/firmware_update_service.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/text/enum_table.h"

#include <QHostAddress>
#include <QVariantMap>

namespace tidewell {

namespace {

// A microphone step never reaches these channels; it shows as no step.
QString stepName(const ks::UpdateStatus &status) {
    const auto *step = std::get_if<ks::MicrochipUpdateStep>(&status.state());
    return step == nullptr ? QString() : ks::enumName(*step);
}

} // namespace

LiveUpdateModel::LiveUpdateModel(QObject *parent) : ViewModel(parent) {}

// The channels are requested only here, so address and followProgress must be set before the
// component completes; changing them later opens no new channel.
void LiveUpdateModel::componentComplete() {
    const QHostAddress address(address_);
    const auto service = container().read(firmwareUpdateServiceProvider);
    if (followProgress_) {
        progressChannel_ = service->addProgressStreamFor(address);
        progressRelay_ = std::make_unique<ks::EventRelay>(*progressChannel_, [](const ks::MicrochipUpdateProgress &event) {
            // For fileIndex 2, fileCount 5 and percent 40, the map holds "2 of 5" and fraction
            // 0.4.
            return QVariant(QVariantMap{{QStringLiteral("files"), QStringLiteral("%1 of %2").arg(event.fileIndex()).arg(event.fileCount())},
                                        {QStringLiteral("fraction"), event.percent() / 100.0}});
        });
        connect(progressRelay_.get(), &ks::EventRelay::event, this, [this](const QVariant &value) {
            const QVariantMap event = value.toMap();
            shown_ = QStringLiteral("progress");
            filesText_ = event.value(QStringLiteral("files")).toString();
            fraction_ = event.value(QStringLiteral("fraction")).toDouble();
            emit changed();
        });
    }
    statusChannel_ = service->addStatusStreamFor(address);
    statusRelay_ = std::make_unique<ks::EventRelay>(
        *statusChannel_, [](const ks::UpdateStatus &event) { return QVariant(stepName(event)); });
    connect(statusRelay_.get(), &ks::EventRelay::event, this, [this](const QVariant &value) {
        shown_ = QStringLiteral("status");
        step_ = value.toString();
        emit changed();
    });
}

} // namespace tidewell
