/*
 * Registers a font licence collector that reads its text from a Qt resource each time the licence
 * list is built.
 */
#include "ks_tidewell_app/src/features/startup/data/font_license.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include <QFile>

namespace tidewell {

namespace {

QString readAsset(const QString &asset) {
    QFile file(asset);
    if (!file.open(QIODevice::ReadOnly)) {
        // Thrown only when the collector runs, never at registration.
        throw ks::Exception(QStringLiteral("Unable to load asset: ") + asset);
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace

void registerFontLicense(LicenseRegistry &registry, const QString &asset) {
    // The asset path is captured by value, so the caller's string need not outlive the
    // registration.
    registry.addLicense([asset] { return std::vector<LicenseEntry>{{QStringList{kFontLoaderName}, readAsset(asset)}}; });
}

} // namespace tidewell
