/*
 * Converts between the in-memory School and its stored SchoolDB record, turning IPv4 addresses
 * into 32-bit integers and back through the address extensions.
 */
#include "ks_tidewell_app/src/features/schools/domain/school.h"

#include "ks_tidewell_app/src/features/database/domain/school_db.h"
#include "ks_tidewell_app/src/utils/ipv4_extensions.h"

namespace tidewell {

School::School(qint64 id, QString name, QHostAddress startAddress, QHostAddress endAddress, bool isSelected,
               bool devicesVisibleInList)
    : id(id), name(std::move(name)), startAddress(std::move(startAddress)), endAddress(std::move(endAddress)),
      isSelected(isSelected), devicesVisibleInList(devicesVisibleInList) {}

// The record's schoolId becomes the School's id, so a School read this way can later be passed to
// updateSchool to replace the same record.
std::shared_ptr<School> School::fromDB(const SchoolDB &record) {
    return std::make_shared<School>(record.schoolId, record.name, IntExtension::toIPv4(record.startIP),
                                    IntExtension::toIPv4(record.endIP), record.isSelected, record.devicesVisibleInList);
}

std::shared_ptr<SchoolDB> SchoolDBExtension::fromSchool(const School &school, bool reuseId) {
    auto record = std::make_shared<SchoolDB>();
    // With reuseId false the id is 0 whatever the school holds, so addSchool always makes a new
    // record.
    record->schoolId = reuseId ? school.id : 0;
    record->name = school.name;
    // The address conversion happens here, so an address that is not IPv4 throws before any record
    // is returned.
    record->startIP = InternetAddressExtension::toInt(school.startAddress);
    record->endIP = InternetAddressExtension::toInt(school.endAddress);
    record->isSelected = school.isSelected;
    record->devicesVisibleInList = school.devicesVisibleInList;
    return record;
}

} // namespace tidewell
