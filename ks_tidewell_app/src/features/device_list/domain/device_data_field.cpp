#include "ks_tidewell_app/src/features/device_list/domain/device_data_field.h"

namespace tidewell {

QString toString(DeviceDataField field) { return ks::enumText(field); }

QString label(DeviceDataField field) { return QString::fromUtf8(ks::enumEntry(field).extra.label); }

bool fixed(DeviceDataField field) { return ks::enumEntry(field).extra.fixed; }

int position(DeviceDataField field) { return static_cast<int>(field); }

} // namespace tidewell
