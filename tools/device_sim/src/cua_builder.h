#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace sim {

// Firmware archives for tests: a ZIP file with the given entries in the given order.
class CuaBuilder {
public:
    CuaBuilder &entry(const QString &name, const QByteArray &bytes);
    // An "update.info" entry naming the device type, as in "DevTypeID=0x1a2b".
    CuaBuilder &info(quint16 devTypeId);

    // Throws std::runtime_error when libzip refuses.
    QByteArray build() const;
    // Builds into a file; returns its path. Throws std::runtime_error when it cannot be written.
    QString writeTo(const QString &path) const;

    // A ZIP cannot be written with a name twice; equal-length names are renamed in the bytes.
    static QByteArray renameEntry(QByteArray zip, const QByteArray &from, const QByteArray &to);

private:
    QList<std::pair<QString, QByteArray>> entries_;
};

} // namespace sim
