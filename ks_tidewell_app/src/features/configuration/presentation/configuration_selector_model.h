#pragma once

#include "ks_tidewell_app/src/common_widgets/file_selector_model.h"
#include "ks_tidewell_app/src/features/configuration/domain/configuration_data.h"

#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tidewell {

// The "Configuration" panel: chooses a configuration file through the verify dialog, forgets
// it, and starts the configuration run. A cancelled pick or a file that fails its check changes
// nothing and shows nothing.
class ConfigurationSelectorModel : public FileSelectorModel {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ConfigurationSelectorModel(QObject *parent = nullptr);

    QString fileName() const override;

    // Picks and checks a file; asks for its verification while the panel is still shown.
    Q_INVOKABLE void selectConfiguration();
    // The verify dialog's "Select": chooses the checked file.
    Q_INVOKABLE void acceptConfiguration();
    // The verify dialog closed without "Select".
    Q_INVOKABLE void dismissConfiguration();
    Q_INVOKABLE void removeConfiguration();
    Q_INVOKABLE void updateTargets();

protected:
    void watch(ProviderContainer &container) override;

private:
    friend struct ConfigurationChoice;

    void askToVerify(ConfigurationData data);
    void choose(const std::optional<ConfigurationData> &data);

    std::optional<ConfigurationData> checked_;
};

} // namespace tidewell
