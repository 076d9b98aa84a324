#pragma once

#include "ks_tidewell_app/src/common_widgets/bridge/controller_state.h"
#include "ks_tidewell_app/src/features/discovery/presentation/schools_watch.h"

#include <QtQml/qqmlregistration.h>

namespace tidewell {

// The action column: "New Scan" and "Refresh" on DiscoveryController, enabled while a school is
// selected and no run is loading. A run that ends in error shows its text in one snack bar.
class DiscoveryActionsModel : public ControllerState {
    Q_OBJECT
    QML_ELEMENT
    // Some school takes part in scans; false until the first list.
    Q_PROPERTY(bool schoolSelected READ schoolSelected NOTIFY schoolSelectedChanged)

public:
    explicit DiscoveryActionsModel(QObject *parent = nullptr);

    bool schoolSelected() const { return schoolSelected_; }

    // Finishes the crash-report span open at the press once the scan has ended.
    Q_INVOKABLE void newScan();
    // Records the refresh as a "RefreshAction" child of the span open at the press.
    Q_INVOKABLE void refresh();

signals:
    void schoolSelectedChanged();

protected:
    void watch(ProviderContainer &container) override;

private:
    void followRun();
    void showError(const QString &errorText);

    bool schoolSelected_ = false;
    bool runLoading_ = false;
    SchoolsWatch schoolsWatch_;
};

} // namespace tidewell
