/*
 * Keeps an archive's firmware files in first-seen order, replacing the bytes of a repeated name in
 * place.
 */
#include "ks_firmware_loader/src/firmware/fw_archive.h"

#include <algorithm>

namespace ks {

void FWArchive::addFwFile(const QString &name, const QByteArray &bytes) {
    const auto known =
        std::find_if(fwFiles_.begin(), fwFiles_.end(), [&](const auto &file) { return file.first == name; });
    if (known != fwFiles_.end()) {
        known->second = bytes;
        return;
    }
    fwFiles_.append({name, bytes});
}

} // namespace ks
