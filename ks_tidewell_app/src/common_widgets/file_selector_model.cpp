/*
 * Shared base of the two file panels. watch() subscribes to the two run controllers, the
 * device-list filter and the no-devices-selected holder, each firing changed(), and keeps both
 * controllers. The QML properties read live state on every call. busy comes from the controllers.
 * updateEnabled and selectDevicesHint combine busy, the selection and whether filterKey_ appears
 * in the filter's state.
 */
#include "ks_tidewell_app/src/common_widgets/file_selector_model.h"

#include "ks_tidewell_app/src/features/configuration/presentation/configuration_controller.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list_filter.h"
#include "ks_tidewell_app/src/features/device_list/application/no_devices_selected.h"
#include "ks_tidewell_app/src/features/firmware_update/presentation/firmware_selection_controller.h"
#include "ks_tidewell_app/src/utils/logger_providers.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

namespace tidewell {

FileSelectorModel::FileSelectorModel(QString filterKey, QObject *parent)
    : ViewModel(parent), filterKey_(std::move(filterKey)) {}

void FileSelectorModel::watch(ProviderContainer &container) {
    const auto notify = [this] { emit changed(); };
    keep(container.listen(firmwareSelectionControllerProvider, notify));
    keep(container.listen(configurationControllerProvider, notify));
    keep(container.listen(deviceListFilterProvider, notify));
    keep(container.listen(noDevicesSelectedProvider, notify));
    // Watched, so these are the instances the home screen's lock follows too.
    firmwareController_ = container.read(firmwareSelectionControllerProvider);
    configurationController_ = container.read(configurationControllerProvider);
}

bool FileSelectorModel::busy() const {
    // firmwareController_ stays null until watch() has run, so a model QML has not begun reports
    // not busy. Both controllers are set together in watch(), so the second one is never
    // dereferenced while null.
    return firmwareController_ != nullptr &&
           (firmwareController_->state().isLoading() || configurationController_->state().isLoading());
}

bool FileSelectorModel::updateEnabled() const { return !busy() && !noDevicesSelected() && keyPresent(); }

bool FileSelectorModel::selectDevicesHint() const { return noDevicesSelected() && keyPresent(); }

void FileSelectorModel::logInfo(const QString &line) const { container().read(presentationLoggerProvider)->info(line); }

bool FileSelectorModel::keyPresent() const {
    // Counts as present only after watch(). For example, with filterKey_ in the filter's state, a
    // device selected and no run loading, updateEnabled is true.
    return firmwareController_ != nullptr && container().read(deviceListFilterProvider)->state().count(filterKey_) > 0;
}

bool FileSelectorModel::noDevicesSelected() const {
    // Before watch() this reports no devices selected, so updateEnabled is false.
    // selectDevicesHint is also false, because keyPresent() is false then too.
    return firmwareController_ == nullptr || container().read(noDevicesSelectedProvider)->state();
}

} // namespace tidewell
