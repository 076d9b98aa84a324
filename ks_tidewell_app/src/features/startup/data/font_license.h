#pragma once

#include "ks_tidewell_app/src/features/startup/data/license_registry.h"

#include <QString>

namespace tidewell {

// The licence of the application font, Noto Sans, installed with the application.
inline const QString kFontLicenseAsset = QStringLiteral(":/assets/fonts/NotoSans/OFL.txt");
// The licence of the service console's monospace font, Roboto Mono, installed with the application.
inline const QString kMonospaceFontLicenseAsset = QStringLiteral(":/assets/fonts/RobotoMono/OFL.txt");
// The component that loads the application's fonts, under whose name the licence is listed.
inline const QString kFontLoaderName = QStringLiteral("Qt font database");

// Registers a collector that reads the asset when the licence list is asked for and yields it
// as one entry; a missing asset fails the collection then, not the registration.
void registerFontLicense(LicenseRegistry &registry, const QString &asset = kFontLicenseAsset);

} // namespace tidewell
