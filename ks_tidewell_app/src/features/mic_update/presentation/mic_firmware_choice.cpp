/*
 * Checks a picked firmware archive against the connected microphone's model. The archive's device
 * type id is turned into hwdevtype text and the product map is loaded. The first model the map
 * lists for that type must equal the given model. On a match the path comes back unchanged;
 * otherwise the task throws.
 */
#include "ks_tidewell_app/src/features/mic_update/presentation/mic_firmware_choice.h"

#include "ks_tidewell_app/src/features/device_list/domain/product_map_lookup.h"

#include "ks_firmware_loader/src/async/exceptions.h"
#include "ks_firmware_loader/src/firmware/cua_archive.h"

#include <optional>

namespace tidewell {

namespace {

const QString kNotCompatible = QStringLiteral("Firmware file is not compatible with the device");

std::optional<QString> firstModelOf(const nlohmann::ordered_json &map, const QString &hwdevtype) {
    // A map without its product list names no model, so nothing fits.
    try {
        return ProductMapLookup::firstKeyWithHwdevtype(map, hwdevtype);
    } catch (const ks::Exception &) {
        return std::nullopt;
    }
}

} // namespace

// Example: id 418 (0x1a2) gives "01a2". The width is four, padded with '0'.
QString hwdevtypeText(int devTypeId) { return QStringLiteral("%1").arg(devTypeId, 4, 16, QLatin1Char('0')); }

QCoro::Task<QString> compatibleFirmwarePath(QString path, QString model, std::shared_ptr<const ProductMapRepo> map) {
    const ks::CuaArchive archive = ks::CuaArchive::fromFile(path);
    const nlohmann::ordered_json products = co_await map->_loadFromAssets();
    const std::optional<QString> fitting = firstModelOf(products, hwdevtypeText(archive.info().devTypeId));
    // A device type the map does not list gives std::nullopt, which never equals a QString, so
    // such an archive is refused as well.
    if (fitting != model) {
        throw ks::Exception(kNotCompatible);
    }
    co_return path;
}

} // namespace tidewell
