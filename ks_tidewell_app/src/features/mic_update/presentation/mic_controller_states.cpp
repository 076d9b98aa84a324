/*
 * Binds the QML-facing state objects to their controllers. Each constructor hands ControllerState
 * the provider of the controller it watches, and each invokable method passes launch a coroutine
 * that calls that controller. MicConnectionControllerState turns a scanned QVariantMap into a
 * MicShortInfo before connecting. MicNameControllerState holds the rename controller by its own
 * shared pointer and reports the end through finished().
 */
#include "ks_tidewell_app/src/features/mic_update/presentation/mic_controller_states.h"

#include "ks_tidewell_app/src/features/mic_update/presentation/mic_connection_controller.h"
#include "ks_tidewell_app/src/features/mic_update/presentation/mic_name_controller.h"
#include "ks_tidewell_app/src/features/mic_update/presentation/mic_scan_controller.h"

#include <QPointer>

namespace tidewell {

namespace {

// Reads the six fields under the same keys that MicListModel::entries writes. A missing key gives
// an empty QString through the default QVariant, and the map's "port" entry is not read here.
MicShortInfo shortInfoOf(const QVariantMap &fields) {
    MicShortInfo info;
    info.name = fields.value(QStringLiteral("name")).toString();
    info.model = fields.value(QStringLiteral("model")).toString();
    info.productName = fields.value(QStringLiteral("productName")).toString();
    info.version = fields.value(QStringLiteral("version")).toString();
    info.pid = fields.value(QStringLiteral("pid")).toString();
    info.ipei = fields.value(QStringLiteral("ipei")).toString();
    return info;
}

} // namespace

MicScanControllerState::MicScanControllerState(QObject *parent)
    : ControllerState(watchedController(micScanControllerProvider), parent) {}

void MicScanControllerState::scan() {
    launch([this] { return controller<MicScanController>().scan(); });
}

MicConnectionControllerState::MicConnectionControllerState(QObject *parent)
    : ControllerState(watchedController(micConnectionControllerProvider), parent) {}

void MicConnectionControllerState::connectPort(const QString &port) {
    // std::nullopt stands for no known info: a port chosen by hand brings no scanned details.
    launch([this, port] { return controller<MicConnectionController>().connect(port, std::nullopt); });
}

void MicConnectionControllerState::connectScanned(const QString &port, const QVariantMap &scanned) {
    // The info is converted when the method is called and captured by value, so the coroutine
    // needs nothing from the caller's QVariantMap later.
    launch([this, port, info = shortInfoOf(scanned)] {
        return controller<MicConnectionController>().connect(port, info);
    });
}

void MicConnectionControllerState::disconnect() {
    launch([this] { return controller<MicConnectionController>().disconnect(); });
}

MicNameControllerState::MicNameControllerState(QObject *parent)
    : ControllerState(watchedController(micNameControllerProvider), parent) {}

void MicNameControllerState::set(const QString &name) {
    // The controller outlives this part if the panel goes mid-rename; the signal then reaches nobody.
    const std::shared_ptr<MicNameController> renaming =
        std::static_pointer_cast<MicNameController>(controller<MicNameController>().shared_from_this());
    // The QPointer becomes null if this object is destroyed before the rename ends, so finished()
    // is emitted only while it lives.
    QPointer<MicNameControllerState> self(this);
    // Captures the shared controller rather than this, so the awaited set() keeps its controller
    // alive until it ends.
    launch([renaming, self, name]() -> QCoro::Task<> {
        co_await renaming->set(name);
        if (self) {
            emit self->finished(name);
        }
    });
}

} // namespace tidewell
