#pragma once

#include "ks_tidewell_app/src/common_widgets/bridge/view_model.h"

#include <QtQml/qqmlregistration.h>

namespace tidewell {

// The panel's export and help buttons.
class DevicesActionsModel : public ViewModel {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit DevicesActionsModel(QObject *parent = nullptr);

    // Writes the list to the documents folder; while the panel is still shown, a snack bar gives
    // the path with "Copy path". A failure shows nothing.
    Q_INVOKABLE void exportList();
    // Opens the help page on the web-services host in the browser.
    Q_INVOKABLE void openHelp();

protected:
    void watch(ProviderContainer &) override {}

private:
    void showPath(const QString &path);
};

} // namespace tidewell
