/*
 * Turns a throwing store read into empty text and logs each failure once per description.
 */
#include "ks_tidewell_app/src/features/device_list/presentation/shown_store_read.h"

#include "ks_firmware_loader/src/async/error_text.h"

namespace tidewell {

QString ShownStoreRead::text(const std::function<QString()> &read, const std::function<QString()> &describe) {
    try {
        return read();
    } catch (...) {
        const QString what = describe();
        // Two values with the same description share one log line.
        if (!logged_.contains(what)) {
            logged_.insert(what);
            logger_.severe(QStringLiteral("Cannot show %1: %2").arg(what, ks::errorText(std::current_exception())));
        }
        return {};
    }
}

} // namespace tidewell
