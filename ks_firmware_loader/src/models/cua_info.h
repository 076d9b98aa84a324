#pragma once

#include <QHash>
#include <QString>

namespace ks {

// What a firmware archive is for and where its entries stand.
struct CuaInfo {
    // The device type id the firmware is for (16 bits).
    int devTypeId = 0;
    // Entry name to position in the archive, counted from 0 over all entries, the information
    // entry included; a repeated name ends with its last position.
    QHash<QString, int> index;

    // "CuaInfo: DevTypeID=1a2b, 3 files"
    QString toString() const;
};

} // namespace ks
