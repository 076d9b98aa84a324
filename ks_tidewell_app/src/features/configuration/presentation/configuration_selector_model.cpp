/*
 * Backs the configuration panel: picking a file, checking it through the configuration service,
 * showing its details for verification, and handing an accepted or removed choice to the service.
 * The pick and check run in ConfigurationChoice with only a QPointer to the panel, so a panel
 * destroyed meanwhile is skipped, not touched. The checked data waits in checked_ until the verify
 * dialog accepts or dismisses it. The configuration run is started through the controller only
 * while updating is enabled.
 */
#include "ks_tidewell_app/src/features/configuration/presentation/configuration_selector_model.h"

#include "ks_tidewell_app/src/common_widgets/screen_snack_bar.h"
#include "ks_tidewell_app/src/common_widgets/seams/file_picker.h"
#include "ks_tidewell_app/src/features/configuration/application/configuration_file.h"
#include "ks_tidewell_app/src/features/configuration/application/configuration_service.h"
#include "ks_tidewell_app/src/features/configuration/presentation/configuration_controller.h"
#include "ks_tidewell_app/src/features/device_list/domain/device_list_filter_map.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/error_text.h"

#include <QPointer>

#include <exception>

namespace tidewell {

// The choice outlives the press: the panel may be gone (a tab switch) when the picker answers.
struct ConfigurationChoice {
    // Picker and service are held by shared_ptr so they outlive the panel; the panel is checked
    // for null before each use.
    static QCoro::Task<> run(QPointer<ConfigurationSelectorModel> panel, std::shared_ptr<FilePicker> picker,
                             std::shared_ptr<ConfigurationService> service) {
        std::optional<PickedFile> picked;
        QString dialogFailure;
        try {
            auto picking = picker->pick(FileTypeGroup{QStringLiteral("configuration file"), QStringLiteral("cfg")});
            picked = co_await std::move(picking);
        } catch (...) {
            // A failing picker is kept as text; picked stays empty, so the run ends after that
            // message.
            dialogFailure = ks::errorText(std::current_exception());
        }
        // Unlike a file that fails its check, a dialog that could not open is shown.
        if (!dialogFailure.isEmpty() && !panel.isNull()) {
            showScreenSnackBar(panel->container(), dialogFailure);
        }
        // No file, whether the dialog was cancelled or failed, ends the run here.
        if (!picked) {
            co_return;
        }
        std::optional<ConfigurationData> checked;
        try {
            auto checking = service->checkConfigurationAt(picked->path);
            checked = co_await std::move(checking);
        } catch (...) {
            // A file that cannot be read changes nothing and shows nothing.
            co_return;
        }
        if (!panel.isNull()) {
            // The panel may have gone while the check was awaited, hence this second null check.
            panel->askToVerify(std::move(*checked));
        }
    }
};

ConfigurationSelectorModel::ConfigurationSelectorModel(QObject *parent)
    : FileSelectorModel(DeviceListFilterKeys::configFileFilter, parent) {}

void ConfigurationSelectorModel::watch(ProviderContainer &container) {
    FileSelectorModel::watch(container);
    // Any change of the configuration file re-emits changed, so fileName is read again.
    keep(container.listen(configurationFileProvider, [this] { emit changed(); }));
}

QString ConfigurationSelectorModel::fileName() const {
    const std::optional<ConfigurationData> &chosen = container().read(configurationFileProvider)->state();
    return chosen ? chosen->filename : QString();
}

void ConfigurationSelectorModel::selectConfiguration() {
    logInfo(QStringLiteral("Select Configfile"));
    const QPointer<ConfigurationSelectorModel> panel(this);
    // Read before launching, so the coroutine never needs the panel to reach them.
    auto picker = container().read(filePickerProvider)->state();
    auto service = container().read(configurationServiceProvider);
    launch([panel, picker, service] { return ConfigurationChoice::run(panel, picker, service); });
}

void ConfigurationSelectorModel::askToVerify(ConfigurationData data) {
    const QString text = data.toString();
    // A later askToVerify replaces a checked file still waiting for its answer.
    checked_ = std::move(data);
    emit verifyRequested(text);
}

// exchange leaves checked_ empty once the checked file is handed on.
void ConfigurationSelectorModel::acceptConfiguration() { choose(std::exchange(checked_, std::nullopt)); }

void ConfigurationSelectorModel::dismissConfiguration() { checked_.reset(); }

void ConfigurationSelectorModel::removeConfiguration() { choose(std::nullopt); }

// Service failures go to the screen snack bar and do not escape to the QML caller.
void ConfigurationSelectorModel::choose(const std::optional<ConfigurationData> &data) {
    try {
        container().read(configurationServiceProvider)->setConfigFile(data);
    } catch (...) {
        showScreenSnackBar(container(), ks::errorText(std::current_exception()));
    }
}

void ConfigurationSelectorModel::updateTargets() {
    // A call while updating is disabled is ignored without any message.
    if (!updateEnabled()) {
        return;
    }
    launch([this] { return configurationController()->updateTargets(); });
}

} // namespace tidewell
