#pragma once

#include "ks_tidewell_app/src/features/database/domain/backlink.h"

#include <QHostAddress>
#include <QString>

namespace tidewell {

class DeviceDB;

// A school as the store keeps it. No equality of its own: only the same object is equal.
class SchoolDB {
public:
    // The store id; 0 until stored.
    qint64 schoolId = 0;
    QString name;
    // The range's first and last IPv4 address as unsigned 32-bit numbers, first octet highest.
    qint64 startIP = 0;
    qint64 endIP = 0;
    bool isSelected = false;
    bool devicesVisibleInList = true;
    // The devices whose school relation names this school.
    Backlink<DeviceDB> devices;

    QHostAddress startAddress() const;
    QHostAddress endAddress() const;
};

inline qint64 objectId(const SchoolDB &school) { return school.schoolId; }

} // namespace tidewell
