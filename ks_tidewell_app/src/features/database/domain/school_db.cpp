/*
 * Turns the stored startIP and endIP numbers back into IPv4 addresses through
 * IntExtension::toIPv4.
 */
#include "ks_tidewell_app/src/features/database/domain/school_db.h"

#include "ks_tidewell_app/src/utils/ipv4_extensions.h"

namespace tidewell {

QHostAddress SchoolDB::startAddress() const { return IntExtension::toIPv4(startIP); }

QHostAddress SchoolDB::endAddress() const { return IntExtension::toIPv4(endIP); }

} // namespace tidewell
