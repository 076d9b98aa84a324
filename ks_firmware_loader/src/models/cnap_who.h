#pragma once

#include "ks_firmware_loader/src/cnap/datagram.h"

#include <QString>

namespace ks {

// A parsed WHO reply: the tab-separated pieces 3 to 7, and the reply's sender.
struct CNAPWho {
    QHostAddress ip;
    QString mac;
    QString type;
    QString fwVer;
    QString caclVer;
    QString name;

    // Fails with EmptySocketException for an empty datagram and KSDeviceException
    // "Received data malformed: <text>" unless exactly 7 non-empty pieces remain.
    static CNAPWho fromDatagram(const Datagram &datagram);
};

} // namespace ks
