/*
 * Parses JSON text, keeping the order of object members, and converts the library's exceptions
 * into ks::Exception carrying its message.
 */
#include "ks_tidewell_app/src/features/device_list/data/json_decoding.h"

#include "ks_firmware_loader/src/async/exceptions.h"

namespace tidewell {

nlohmann::ordered_json decodeJson(const QString &text) {
    try {
        // The text reaches the parser as UTF-8 through toStdString().
        return nlohmann::ordered_json::parse(text.toStdString());
    } catch (const nlohmann::json::exception &error) {
        throw ks::Exception(QString::fromUtf8(error.what()));
    }
}

} // namespace tidewell
