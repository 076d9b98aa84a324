#pragma once

#include "ks_tidewell_app/src/common_widgets/bridge/view_model.h"

#include "ks_firmware_loader/src/async/event_relay.h"

#include <QtQml/qqmlregistration.h>

#include <memory>

namespace tidewell {

class DeviceRepository;

// The progress ring of a running scan. It watches the device repository from the moment QML
// begins it, so the service's sweeps and its cancel share one instance.
class DiscoveryStatusModel : public ViewModel {
    Q_OBJECT
    QML_ELEMENT
    // A progress record of this run has arrived.
    Q_PROPERTY(bool hasProgress READ hasProgress NOTIFY progressChanged)
    // (sent + done) / (2 × total); 0 when total is 0.
    Q_PROPERTY(double value READ value NOTIFY progressChanged)
    Q_PROPERTY(bool cancelled READ cancelled NOTIFY cancelledChanged)

public:
    explicit DiscoveryStatusModel(QObject *parent = nullptr);
    ~DiscoveryStatusModel() override;

    bool hasProgress() const { return hasProgress_; }
    double value() const { return value_; }
    bool cancelled() const { return cancelled_; }

    // Stops the running sweep (not awaited); the ring spins until the run ends.
    Q_INVOKABLE void cancel();

signals:
    void progressChanged();
    void cancelledChanged();

protected:
    void watch(ProviderContainer &container) override;

private:
    void showProgress(const QVariant &record);

    bool hasProgress_ = false;
    double value_ = 0;
    bool cancelled_ = false;
    std::shared_ptr<DeviceRepository> repository_;
    // Ends before the repository goes.
    std::unique_ptr<ks::EventRelay> progress_;
};

} // namespace tidewell
