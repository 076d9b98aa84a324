/*
 * Checks that the window's fonts and their licence texts are built into the program's resources.
 * Each font file is read, registered with the font database from its bytes, checked to name
 * exactly the expected family, then removed again so the registration does not outlast this test.
 */
#include "screen_fixture.h"

#include <QFile>
#include <QFontDatabase>

#include <gtest/gtest.h>

namespace {

// The window's fonts come with the program, whatever the system has installed.
class BundledFontsTest : public testing_support::ScreenTest {};

TEST_F(BundledFontsTest, NotoSansAndMaterialIconsAreServedFromTheResourcesWithTheirLicences) {
    const struct {
        const char *path;
        const char *family;
    } fonts[] = {
        {":/assets/fonts/NotoSans/NotoSans-Regular.ttf", "Noto Sans"},
        {":/assets/fonts/NotoSans/NotoSans-Bold.ttf", "Noto Sans"},
        {":/assets/fonts/MaterialIcons/MaterialIcons-Regular.ttf", "Material Icons"},
    };
    for (const auto &font : fonts) {
        QFile file(QString::fromLatin1(font.path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << font.path;
        const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
        ASSERT_GE(id, 0) << font.path;
        EXPECT_EQ(QFontDatabase::applicationFontFamilies(id), QStringList{QString::fromLatin1(font.family)}) << font.path;
        QFontDatabase::removeApplicationFont(id);
    }
    // The licence texts must be present next to the fonts they cover.
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/assets/fonts/MaterialIcons/LICENSE.txt")));
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/assets/fonts/NotoSans/OFL.txt")));
}

} // namespace
