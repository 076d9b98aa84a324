#pragma once

#include "ks_tidewell_app/src/common_widgets/bridge/view_model.h"
#include "ks_tidewell_app/src/features/mic_update/domain/mic_connection.h"

#include "ks_firmware_loader/src/async/subscription.h"

#include <QByteArray>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace tidewell {

// The registration button's state: the connection read once when it is made, whose byte stream
// it listens to while it lives. Each received chunk, on its own, sets the flag when it contains
// "registration mode" and clears it when it contains "Registration aborted".
class MicRegistrationModel : public ViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool registering READ registering NOTIFY registeringChanged)

public:
    static inline const QString kStatusCommand = QStringLiteral("STATUS\r");
    static inline const QString kRegisterCommand = QStringLiteral("REGISTER\r");

    explicit MicRegistrationModel(QObject *parent = nullptr) : ViewModel(parent) {}

    bool registering() const { return registering_; }

    // Sends "REGISTER\r"; the label changes only when the microphone answers.
    Q_INVOKABLE void toggle();

signals:
    void registeringChanged();

protected:
    void watch(ProviderContainer &container) override;

private:
    void checkMicStatus();
    void onChunk(const QByteArray &chunk);
    void write(const QString &command) const;

    std::shared_ptr<MicConnection> conn_;
    ks::Subscription streamSub_;
    bool registering_ = false;
};

} // namespace tidewell
