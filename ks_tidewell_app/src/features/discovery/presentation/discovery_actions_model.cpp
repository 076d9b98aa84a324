/*
 * Bridges the action column to DiscoveryController and to the crash reporter. watch() follows the
 * controller's state to spot when a run ends in error, and follows the school list to work out
 * schoolSelected. newScan and refresh launch the controller's runs, each wrapped by runThenFinish
 * so that its crash-report span closes once the run is over. Errors are shown in the message area,
 * which is found through the app key.
 */
#include "ks_tidewell_app/src/features/discovery/presentation/discovery_actions_model.h"

#include "ks_tidewell_app/src/common_widgets/seams/screen_timings.h"
#include "ks_tidewell_app/src/features/crash_reporting/application/crash_reporter.h"
#include "ks_tidewell_app/src/features/discovery/presentation/discovery_controller.h"
#include "ks_tidewell_app/src/features/error_notices/data/app_key_repo.h"
#include "ks_tidewell_app/src/features/error_notices/presentation/snack_bar_host.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include <algorithm>

namespace tidewell {

namespace {

const QString kRefreshOperation = QStringLiteral("RefreshAction");
const QString kRefreshDescription = QStringLiteral("DiscoveryActionsWidget");
const QString kRefreshStepOperation = QStringLiteral("operation");

// finish() is reached only when the run completes without throwing; if it throws, the exception
// leaves before the span is closed.
QCoro::Task<> runThenFinish(QCoro::Task<> run, std::shared_ptr<ISentrySpan> span) {
    co_await std::move(run);
    if (span != nullptr) {
        span->finish();
    }
}

std::shared_ptr<ISentrySpan> currentSpan() {
    return CrashReporter::client()->currentSpan();
}

} // namespace

DiscoveryActionsModel::DiscoveryActionsModel(QObject *parent)
    : ControllerState(watchedController(discoveryControllerProvider), parent) {}

void DiscoveryActionsModel::watch(ProviderContainer &container) {
    ControllerState::watch(container);
    // Seeded with the current state, so the first stateChanged compares against a real value
    // rather than the default false.
    runLoading_ = loading();
    connect(this, &ControllerState::stateChanged, this, &DiscoveryActionsModel::followRun);
    schoolsWatch_.start(container, [this](const std::vector<SchoolPtr> &schools) {
        const bool selected =
            std::any_of(schools.begin(), schools.end(), [](const SchoolPtr &school) { return school->isSelected; });
        // The signal is emitted only when the answer changes, not on every list update.
        if (selected != schoolSelected_) {
            schoolSelected_ = selected;
            emit schoolSelectedChanged();
        }
    });
}

void DiscoveryActionsModel::followRun() {
    // True only on a change from loading to not loading; for example, loading then idle gives
    // true, while idle then idle gives false, so each error is shown once per run.
    const bool ended = runLoading_ && !loading();
    runLoading_ = loading();
    if (ended && hasError()) {
        showError(errorText());
    }
}

void DiscoveryActionsModel::showError(const QString &errorText) {
    SnackBarHost *messageArea = container().read(appKeyRepoProvider)->key()->messageArea();
    // With no message area, the error is not shown.
    if (messageArea == nullptr) {
        return;
    }
    SnackBar snackBar;
    snackBar.message = errorText;
    snackBar.displayTime = container().read(screenTimingsProvider)->state().snackBarTime;
    messageArea->show(std::move(snackBar));
}

void DiscoveryActionsModel::newScan() {
    // The span open at the press, taken before the scan can add its own.
    const std::shared_ptr<ISentrySpan> span = currentSpan();
    // The span is captured by value, so it lives until the scan ends even if this call returns at
    // once.
    launch([this, span] { return runThenFinish(controller<DiscoveryController>().scan(), span); });
}

void DiscoveryActionsModel::refresh() {
    std::shared_ptr<ISentrySpan> refreshSpan;
    if (const auto span = currentSpan()) {
        // Nothing is recorded when no span is open; otherwise the refresh span gets an empty
        // "operation" child that is finished right away.
        refreshSpan = span->startChild(kRefreshOperation, kRefreshDescription);
        refreshSpan->startChild(kRefreshStepOperation, std::nullopt)->finish();
    }
    launch([this, refreshSpan] { return runThenFinish(controller<DiscoveryController>().rescan(), refreshSpan); });
}

} // namespace tidewell
