#pragma once

#include <QHostAddress>
#include <QString>

#include <memory>

namespace tidewell {

class SchoolDB;

// A school as the screens and the discovery service see it: a named IPv4 range with two flags.
// Changed in place and shared; two schools are the same only when they are the same object.
class School {
public:
    // The store id of its record; 0 while it has not been stored.
    qint64 id = 0;
    QString name;
    QHostAddress startAddress;
    QHostAddress endAddress;
    // Takes part in scans and refreshes.
    bool isSelected = false;
    // Its devices are shown in the device table.
    bool devicesVisibleInList = true;

    School(qint64 id, QString name, QHostAddress startAddress, QHostAddress endAddress, bool isSelected,
           bool devicesVisibleInList);

    static std::shared_ptr<School> fromDB(const SchoolDB &record);

    School(const School &) = delete;
    School &operator=(const School &) = delete;
};

using SchoolPtr = std::shared_ptr<School>;

namespace SchoolDBExtension {
// The record of a school: its id only when reuseId is true (else 0, which the store takes as a
// new record), the addresses as unsigned 32-bit numbers. Fails with ArgumentError for an
// address that is not IPv4.
std::shared_ptr<SchoolDB> fromSchool(const School &school, bool reuseId = false);
} // namespace SchoolDBExtension

} // namespace tidewell
