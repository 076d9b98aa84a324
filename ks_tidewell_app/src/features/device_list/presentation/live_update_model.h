#pragma once

#include "ks_tidewell_app/src/common_widgets/bridge/view_model.h"

#include "ks_tidewell_app/src/features/firmware_update/application/update_channels.h"

#include "ks_firmware_loader/src/async/event_relay.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace tidewell {

// The live state of a device being updated, from the update service's channels for its address:
// only events that arrive after the part was made. With followProgress it also takes the
// address's progress channel, which replaces any earlier one.
class LiveUpdateModel : public ViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString address MEMBER address_)
    Q_PROPERTY(bool followProgress MEMBER followProgress_)
    // "none" before any event, "progress" after a progress event, "status" after a status event.
    Q_PROPERTY(QString shown READ shown NOTIFY changed)
    // The latest status event's step name ("waiting"); empty before any.
    Q_PROPERTY(QString step READ step NOTIFY changed)
    Q_PROPERTY(QString filesText READ filesText NOTIFY changed)
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)

public:
    explicit LiveUpdateModel(QObject *parent = nullptr);

    void componentComplete() override;

    QString shown() const { return shown_; }
    QString step() const { return step_; }
    QString filesText() const { return filesText_; }
    double fraction() const { return fraction_; }

signals:
    void changed();

protected:
    void watch(ProviderContainer &) override {}

private:
    QString address_;
    bool followProgress_ = false;
    QString shown_ = QStringLiteral("none");
    QString step_;
    QString filesText_;
    double fraction_ = 0;
    // Held here: a newer request for the address replaces the service's progress channel.
    std::shared_ptr<StatusChannel> statusChannel_;
    std::shared_ptr<ProgressChannel> progressChannel_;
    std::unique_ptr<ks::EventRelay> statusRelay_;
    std::unique_ptr<ks::EventRelay> progressRelay_;
};

} // namespace tidewell
