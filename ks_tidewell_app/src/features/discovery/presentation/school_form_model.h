#pragma once

#include "ks_tidewell_app/src/common_widgets/bridge/controller_state.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tidewell {

// The add form: what its fields start with (the tapped school, or nothing), its validators, and
// the submit that adds a new school. formChanged() asks for a new form whenever it must be built
// anew (a row tapped, a school added), so no message of the old form remains.
class SchoolFormModel : public ControllerState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString initialName READ initialName NOTIFY formChanged)
    Q_PROPERTY(QString initialStart READ initialStart NOTIFY formChanged)
    Q_PROPERTY(QString initialEnd READ initialEnd NOTIFY formChanged)

public:
    explicit SchoolFormModel(QObject *parent = nullptr);

    const QString &initialName() const { return initialName_; }
    const QString &initialStart() const { return initialStart_; }
    const QString &initialEnd() const { return initialEnd_; }

    // The message under each field; empty when the text is valid.
    Q_INVOKABLE QString nameMessage(const QString &name) const;
    Q_INVOKABLE QString startMessage(const QString &start) const;
    Q_INVOKABLE QString endMessage(const QString &start, const QString &end) const;

    // Adds a new school from the texts when all three are valid (not awaited), then gives the
    // form anew, empty. False, and nothing done, when any field has a message.
    Q_INVOKABLE bool submit(const QString &name, const QString &start, const QString &end);

signals:
    void formChanged();

protected:
    void watch(ProviderContainer &container) override;

private:
    void rebuild(QString name, QString start, QString end);

    QString initialName_;
    QString initialStart_;
    QString initialEnd_;
};

} // namespace tidewell
