#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tidewell {

// The microphone screens' presses and edits, on the "presentation" logger.
class MicScreenLog : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit MicScreenLog(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE void config(const QString &message) const;
};

} // namespace tidewell
