/*
 * Backs the device panel's action buttons: exporting the device list, showing where the export
 * went, and opening the help page in the browser. exportList awaits the discovery service's export
 * in a launched task and hands the resulting path to showPath. showPath puts the path in a snack
 * bar with a button that copies it to the clipboard.
 */
#include "ks_tidewell_app/src/features/device_list/presentation/devices_actions_model.h"

#include "ks_tidewell_app/src/common_widgets/seams/screen_timings.h"
#include "ks_tidewell_app/src/features/device_list/presentation/browser_link.h"
#include "ks_tidewell_app/src/features/discovery/application/discovery_service.h"
#include "ks_tidewell_app/src/features/error_notices/data/app_key_repo.h"
#include "ks_tidewell_app/src/features/error_notices/presentation/snack_bar_host.h"
#include "ks_tidewell_app/src/utils/app_settings.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace tidewell {

namespace {

const QString kHelpPath = QStringLiteral("/rmtlnk/ref/kstidewell/1.0.0");

} // namespace

DevicesActionsModel::DevicesActionsModel(QObject *parent) : ViewModel(parent) {}

void DevicesActionsModel::exportList() {
    QPointer<DevicesActionsModel> self(this);
    auto service = container().read(discoveryServiceProvider);
    launch([self, service]() -> QCoro::Task<> {
        const QString path = co_await service->exportData();
        // The panel may have gone with its tab meanwhile.
        if (self != nullptr) {
            self->showPath(path);
        }
    });
}

void DevicesActionsModel::showPath(const QString &path) {
    SnackBarHost *messageArea = container().read(appKeyRepoProvider)->key()->messageArea();
    // Without a message area, the path is dropped silently.
    if (messageArea == nullptr) {
        return;
    }
    SnackBar snackBar;
    snackBar.message = path;
    snackBar.displayTime = container().read(screenTimingsProvider)->state().exportSnackBarTime;
    // The action captures path by value, so the copy still works after this model is gone.
    snackBar.action = SnackBarAction{QStringLiteral("Copy path"), [path] { QGuiApplication::clipboard()->setText(path); }};
    messageArea->show(std::move(snackBar));
}

void DevicesActionsModel::openHelp() {
    // The host is read from the app settings at each call and joined with the fixed help path.
    const QUrl url(QStringLiteral("http://") + AppSettings::webServicesHost() + kHelpPath);
    launch([this, url] { return openInBrowser(container(), url); });
}

} // namespace tidewell
