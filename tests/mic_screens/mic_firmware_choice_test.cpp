/*
 * Tests compatibleFirmwarePath, which checks an archive's device type against a product map and
 * the connected model. Each case builds an archive with the given type, loads the named map, and
 * records "accepted" when the archive's own path comes back, "another path" for any other path, or
 * the thrown exception's text. A separate test checks how hwdevtypeText formats a device type.
 */
#include "ks_tidewell_app/src/features/mic_update/presentation/mic_firmware_choice.h"

#include "ks_firmware_loader/src/async/error_text.h"

#include "tools/device_sim/src/cua_builder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "run_until_done.h"

namespace mic_screens_test {
namespace {

// The map file, the device type written into the archive, the model name passed in, and the
// expected outcome text.
struct ChoiceCase {
    const char *map;
    int deviceType;
    const char *model;
    const char *outcome;
};

class MicFirmwareChoiceTest : public ::testing::TestWithParam<ChoiceCase> {
protected:
    // Builds an archive holding the device type and a 64-byte mic.cyacd entry in the temporary
    // directory. The file closes when it goes out of scope, before the path is used.
    QString archive(int deviceType) {
        sim::CuaBuilder builder;
        builder.info(deviceType).entry(QStringLiteral("mic.cyacd"), QByteArray(64, '\x5a'));
        const QString path = dir.filePath(QStringLiteral("mic.cua"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(builder.build());
        return path;
    }

    QTemporaryDir dir;
};

TEST_P(MicFirmwareChoiceTest, AcceptsOnlyTheFirstModelOfTheArchivesTypeInMapOrder) {
    const ChoiceCase &choice = GetParam();
    const QString path = archive(choice.deviceType);
    const auto map = std::make_shared<const tidewell::ProductMapRepo>(QString::fromLatin1(choice.map));
    QString outcome;
    // A failure is turned into its error text, so the expected outcome is always compared as a
    // string.
    try {
        outcome = testing_support::runUntilDone(
                      tidewell::compatibleFirmwarePath(path, QString::fromLatin1(choice.model), map)) == path
                      ? QStringLiteral("accepted")
                      : QStringLiteral("another path");
    } catch (...) {
        outcome = ks::errorText(std::current_exception());
    }
    EXPECT_EQ(outcome, QString::fromLatin1(choice.outcome));
}

// A matching type is accepted only for the first model the map lists with that type; an unknown
// type, an upper-case hex map and a map without products are all refused.
INSTANTIATE_TEST_SUITE_P(
    Maps, MicFirmwareChoiceTest,
    ::testing::Values(
        ChoiceCase{"assets/productmap/productmap.json", 0x00ab, "Pelarine", "accepted"},
        ChoiceCase{"assets/productmap/productmap.json", 0x00ac, "Pelarine", "Exception: Firmware file is not compatible with the device"},
        ChoiceCase{"tests/mic_screens/maps/lower_hex.json", 0x01a2, "Lorvi", "accepted"},
        // Both share the type; the map lists Lorvi first.
        ChoiceCase{"tests/mic_screens/maps/lower_hex.json", 0x01a2, "Pelarine", "Exception: Firmware file is not compatible with the device"},
        ChoiceCase{"tests/mic_screens/maps/upper_hex.json", 0x01a2, "Pelarine", "Exception: Firmware file is not compatible with the device"},
        ChoiceCase{"tests/mic_screens/maps/no_products.json", 0x00ab, "Pelarine", "Exception: Firmware file is not compatible with the device"}));

TEST(HwdevtypeTextTest, IsFourLowerCaseHexDigits) {
    // Values are zero-padded to four lower-case hex digits: 0x1A2 gives "01a2".
    EXPECT_EQ(tidewell::hwdevtypeText(0x1A2), QStringLiteral("01a2"));
    EXPECT_EQ(tidewell::hwdevtypeText(0xab), QStringLiteral("00ab"));
    EXPECT_EQ(tidewell::hwdevtypeText(0xBEEF), QStringLiteral("beef"));
}

} // namespace
} // namespace mic_screens_test
