#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace sim {

// ZIP archives whose directory lies about what an entry holds, written byte by byte (libzip
// writes only honest ones). A claimed size of 2^32 - 1 or more goes in a ZIP64 extra field.
class HostileZip {
public:
    // The bytes stored as they are, whatever size is claimed.
    HostileZip &stored(const QString &name, const QByteArray &bytes, quint64 claimedSize);
    // mebibytes MiB of zeros, deflated to about 1 KiB per MiB, whatever size is claimed.
    HostileZip &zeroBomb(const QString &name, int mebibytes, quint64 claimedSize);

    QByteArray build() const;

private:
    struct Entry {
        QString name;
        quint16 method;
        QByteArray data;
        quint32 crc;
        quint64 claimedSize;
    };

    QList<Entry> entries_;
};

} // namespace sim
