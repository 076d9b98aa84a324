#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace tidewell {

// The serial port names for the Manual Connect dialog, listed on the spot. A listing that fails
// (the serial library missing) reads as no ports, with a WARNING.
class SerialPortList : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit SerialPortList(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE QStringList list() const;
};

} // namespace tidewell
