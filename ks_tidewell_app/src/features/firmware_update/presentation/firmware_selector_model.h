#pragma once

#include "ks_tidewell_app/src/common_widgets/file_selector_model.h"
#include "ks_tidewell_app/src/features/firmware_update/domain/firmware_data.h"

#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tidewell {

// The "Update" panel: chooses a firmware archive through the verify dialog, forgets it, and
// starts the update. Failures of a choice show in a snack bar; none reaches QML.
class FirmwareSelectorModel : public FileSelectorModel {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit FirmwareSelectorModel(QObject *parent = nullptr);

    QString fileName() const override;

    // Picks and checks an archive; asks for its verification while the panel is still shown.
    Q_INVOKABLE void selectFirmware();
    // The verify dialog's "Select": chooses the checked archive.
    Q_INVOKABLE void acceptFirmware();
    // The verify dialog's "Cancel".
    Q_INVOKABLE void cancelFirmware();
    // The verify dialog closed otherwise (Esc): as "Cancel", without its log line.
    Q_INVOKABLE void dismissFirmware();
    Q_INVOKABLE void removeFirmware();
    Q_INVOKABLE void updateTargets();

protected:
    void watch(ProviderContainer &container) override;

private:
    friend struct FirmwareChoice;

    void askToVerify(FirmwareData data);
    void choose(const std::optional<FirmwareData> &data);

    std::optional<FirmwareData> checked_;
};

} // namespace tidewell
