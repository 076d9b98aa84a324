/*
 * Tests of tidewell::ConfigurationConverter with the simulator's descriptors. loadConverter must
 * run for a file's ConfigInfo before that revision can be converted. Unknown hardware or an
 * unknown revision fails with its own text, and convert maps a stored file onto the layout of a
 * current one. fileOf builds hardware 0a1b files with a chosen revision, development flag, length
 * and fill byte, so each converted byte shows by its fill which file it came from.
 */
#include "ks_tidewell_app/src/features/configuration/data/configuration_converter.h"
#include "ks_tidewell_app/src/features/configuration/domain/configuration_converter_not_available.h"

#include "tools/device_sim/src/config_pages.h"

#include <gtest/gtest.h>

#include "log_capture.h"
#include "run_until_done.h"

namespace {

using testing_support::runUntilDone;

// A file of the simulated hardware with the given revision; the body is `fill` bytes.
ks::ConfigFile fileOf(int revision, bool isDev, int length, char fill) {
    QByteArray bytes(length, fill);
    // The writes below need a length of at least 12.
    bytes.replace(0, 8, QByteArray("KSCFG\0\0\0", 8));
    bytes[8] = static_cast<char>(revision);
    bytes[9] = isDev ? static_cast<char>(0x80) : '\0';
    // The ID is stored low byte first, giving hardware 0a1b.
    bytes[10] = 0x1b;
    bytes[11] = 0x0a;
    return ks::ConfigFile(bytes);
}

class ConfigurationConverterTest : public testing::Test {
protected:
    // Captures the converter's log as lines the tests compare.
    testing_support::LogCapture dataLog{QStringLiteral("converter_test")};
    tidewell::ConfigurationConverter converter{dataLog.logger()};
};

TEST_F(ConfigurationConverterTest, ReleaseAndDevelopmentRevisionsFindTheirOwnDescriptors) {
    // The same 0x12 value loads once as release (0012) and once as development (8012).
    runUntilDone(converter.loadConverter(fileOf(0x12, false, 64, 'x').info()));
    runUntilDone(converter.loadConverter(fileOf(0x12, true, 64, 'x').info()));
    EXPECT_EQ(dataLog.lines, (QStringList{QStringLiteral("INFO Created converter: x -> hwId: 0a1b, rev: 0012"),
                                          QStringLiteral("INFO Created converter: x -> hwId: 0a1b, rev: 8012")}));
}

TEST_F(ConfigurationConverterTest, UnknownHardwareOrRevisionFailsWithItsText) {
    QByteArray otherHardware = fileOf(0x12, false, 64, 'x').bytes();
    // A high ID byte of 0x0c turns hardware 0a1b into 0c1b.
    otherHardware[11] = 0x0c;
    const struct {
        ks::ConfigInfo info;
        QString text;
    } cases[] = {
        {ks::ConfigInfo(otherHardware), QStringLiteral("Exception: No descriptors for device type with id 0c1b found")},
        {fileOf(0x13, true, 64, 'x').info(), QStringLiteral("Exception: Descriptor for revision 8013 not found")},
    };
    for (const auto &c : cases) {
        try {
            runUntilDone(converter.loadConverter(c.info));
            ADD_FAILURE() << "loaded " << c.info.toString().toStdString();
        } catch (const ks::Exception &error) {
            EXPECT_EQ(error.toString(), c.text);
        }
    }
}

TEST_F(ConfigurationConverterTest, ConvertsOnlyAfterBothRevisionsWereLoaded) {
    const ks::ConfigFile stored = fileOf(0x12, true, 64, 's');
    const ks::ConfigFile current = fileOf(0x13, false, 76, 'c');
    try {
        // Before any load, convert fails and names the current file's info, rev 0013.
        runUntilDone(converter.convert(stored, current));
        ADD_FAILURE() << "converted without converters";
    } catch (const tidewell::ConfigurationConverterNotAvailable &error) {
        EXPECT_EQ(error.toString(),
                  QStringLiteral("Configuration converter not available: dev: 0a1b, rev: 0013"));
    }
    runUntilDone(converter.loadConverter(stored.info()));
    runUntilDone(converter.loadConverter(current.info()));

    // Takes current's header and its 76-byte length.
    const ks::ConfigFile converted = runUntilDone(converter.convert(stored, current));

    EXPECT_EQ(converted.info(), current.info());
    ASSERT_EQ(converted.bytes().size(), 76);
    // NETWORK's first three fields come over; DNS is new and NAME grew, so both keep the device's bytes.
    EXPECT_EQ(converted.bytes().mid(12, 12), QByteArray(12, 's'));
    EXPECT_EQ(converted.bytes().mid(24, 4), QByteArray(4, 'c'));
    EXPECT_EQ(converted.bytes().mid(31, 24), QByteArray(24, 'c'));
    // Bytes 55 to 70 come from stored again; bytes 28 to 30 and 71 to 75 are not checked.
    EXPECT_EQ(converted.bytes().mid(55, 16), QByteArray(16, 's'));
}

} // namespace
