/*
 * Checks that registering the font licence puts exactly one entry in a LicenseRegistry, listed
 * under the font loader, whose text equals the Noto Sans OFL file in the source tree, line breaks
 * included. It also checks that a missing asset path raises ks::Exception only when licenses() is
 * called, not when the licence is registered.
 */
#include "ks_tidewell_app/src/features/startup/data/font_license.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using tidewell::LicenseRegistry;

QString installedLicenceText() {
    // Read straight from the source tree, as the reference the registered text must equal.
    QFile file(QStringLiteral(KS_SOURCE_DIR "/assets/fonts/NotoSans/OFL.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

TEST(FontLicense, ListsTheNotoSansLicenceWithItsLineBreaksUnderTheFontLoader) {
    LicenseRegistry registry;
    tidewell::registerFontLicense(registry);

    const auto entries = registry.licenses();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.front().packages, QStringList{tidewell::kFontLoaderName});
    EXPECT_EQ(entries.front().text, installedLicenceText());
    EXPECT_TRUE(entries.front().text.contains(QStringLiteral("\nSIL OPEN FONT LICENSE Version 1.1 - 26 February 2007\n")));
}

TEST(FontLicense, AMissingAssetFailsOnlyWhenTheListIsAskedFor) {
    LicenseRegistry registry;
    // A resource path with no file behind it is accepted here; the read happens later, in
    // licenses().
    EXPECT_NO_THROW(tidewell::registerFontLicense(registry, QStringLiteral(":/assets/fonts/Missing/OFL.txt")));
    EXPECT_THROW(registry.licenses(), ks::Exception);
}

} // namespace
