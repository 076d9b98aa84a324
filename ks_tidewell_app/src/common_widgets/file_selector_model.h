#pragma once

#include "ks_tidewell_app/src/common_widgets/bridge/view_model.h"

#include <QString>

#include <memory>

namespace tidewell {

class ConfigurationController;
class FirmwareSelectionController;

// What the two file panels share: both watch both run controllers, the device-list filter and
// the selection. A panel's "Update" needs no run loading, a selected device and the panel's
// filter key, which is present exactly while its file is chosen.
class FileSelectorModel : public ViewModel {
    Q_OBJECT
    // A firmware or configuration run is loading.
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool updateEnabled READ updateEnabled NOTIFY changed)
    // "Select device(s)" is shown by "Update".
    Q_PROPERTY(bool selectDevicesHint READ selectDevicesHint NOTIFY changed)
    // The chosen file's name; empty while none is chosen.
    Q_PROPERTY(QString fileName READ fileName NOTIFY changed)

public:
    FileSelectorModel(QString filterKey, QObject *parent);

    bool busy() const;
    bool updateEnabled() const;
    bool selectDevicesHint() const;
    virtual QString fileName() const = 0;

signals:
    void changed();
    // A checked file waits for "Select" or "Cancel" in the verify dialog showing this text.
    void verifyRequested(const QString &text);

protected:
    void watch(ProviderContainer &container) override;

    const std::shared_ptr<FirmwareSelectionController> &firmwareController() const { return firmwareController_; }
    const std::shared_ptr<ConfigurationController> &configurationController() const { return configurationController_; }
    // Logs on "presentation" at INFO.
    void logInfo(const QString &line) const;

private:
    bool keyPresent() const;
    bool noDevicesSelected() const;

    QString filterKey_;
    std::shared_ptr<FirmwareSelectionController> firmwareController_;
    std::shared_ptr<ConfigurationController> configurationController_;
};

} // namespace tidewell
