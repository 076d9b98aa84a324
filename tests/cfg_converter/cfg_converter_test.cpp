/*
 * Checks CfgConverter, which is built from the descriptor of a file's present layout and converts
 * a device's configuration file to a target descriptor, taking bytes from a template file of the
 * target layout. The fixture converts a revision 0x0011 file from device 'S' with a revision
 * 0x0012 template from device 'T', so each output field shows which file it came from. The tests
 * cover which fields keep the device's bytes and which take the template's, the revision checks on
 * both inputs, the errors for short files, and member order in a hand-written descriptor.
 */
#include "ks_cfg_converter/src/cfg_converter.h"
#include "ks_firmware_loader/src/async/exceptions.h"

#include <gtest/gtest.h>

#include "cfg_fixtures.h"
#include "run_until_done.h"

using testing_support::runUntilDone;

namespace {

using cfg_fixtures::fieldBytes;

// Every non-header fixture field starts with its device's letter, so output bytes can be traced to
// the source or the template.
const char source = 'S';
const char templ = 'T';

ks::CfgDescriptor descriptorOf(const cfg_fixtures::Layout &layout) {
    return ks::CfgDescriptor::fromJson(cfg_fixtures::descriptorJson(layout));
}

ks::ConfigFile fileOf(const cfg_fixtures::Layout &layout, char device) {
    return ks::ConfigFile(cfg_fixtures::configFile(layout, device));
}

class CfgConverterUpdate : public ::testing::Test {
protected:
    const cfg_fixtures::Layout oldLayout = cfg_fixtures::revision11();
    const cfg_fixtures::Layout newLayout = cfg_fixtures::revision12();
    // The converter knows only the old layout; the new descriptor and the template come with each
    // convert call.
    const ks::CfgConverter converter{descriptorOf(oldLayout)};
    const ks::ConfigFile sourceFile = fileOf(oldLayout, source);
    const ks::ConfigFile templateFile = fileOf(newLayout, templ);

    ks::ConfigFile convert() {
        return runUntilDone(converter.convert(sourceFile, descriptorOf(newLayout), templateFile));
    }
};

TEST_F(CfgConverterUpdate, SharedFieldsKeepTheDeviceValuesAndTheRestComesFromTheTemplate) {
    const ks::ConfigFile out = convert();
    // The output has the template's size and revision, whatever the source held.
    ASSERT_EQ(out.bytes().size(), templateFile.bytes().size());
    EXPECT_EQ(out.info(), templateFile.info());

    struct Expectation {
        std::string category, field;
        bool fromSource;
    };
    // fromSource marks fields that exist in both layouts with the same size. PREF_VERSION, the new
    // DNS, the fields of the new DSP category and the widened NAME come from the template.
    const Expectation fields[] = {
        {"HEADER", "PREF_MAGIC", true}, {"HEADER", "PREF_VERSION", false}, {"HEADER", "PREF_HWID", true},
        {"NETWORK", "IP_ADDR", true},   {"NETWORK", "DNS", false},         {"NETWORK", "DHCP", true},
        {"AUDIO", "VOLUME", true},      {"AUDIO", "GAIN", true},           {"DSP", "EQ_PRESET", false},
        {"DSP", "LIMITER", false},      {"DEVICE", "NAME", false},         {"DEVICE", "LOCATION", true},
    };
    for (const Expectation &e : fields) {
        // Old and new offsets differ, so the source field is read with the old layout and the
        // template and output fields with the new one.
        const QByteArray expected = e.fromSource ? fieldBytes(sourceFile.bytes(), oldLayout, e.category, e.field)
                                                 : fieldBytes(templateFile.bytes(), newLayout, e.category, e.field);
        EXPECT_EQ(fieldBytes(out.bytes(), newLayout, e.category, e.field), expected) << e.category << "." << e.field;
    }
}

TEST_F(CfgConverterUpdate, CategoryOnlyTheTargetHasIsCopiedWholeFromTheTemplate) {
    const ks::ConfigFile out = convert();
    const std::optional<ks::CfgField> first = descriptorOf(newLayout).field("DSP", "EQ_PRESET");
    ASSERT_TRUE(first);
    // EQ_PRESET and LIMITER are one byte each, so two bytes from EQ_PRESET's offset cover all of
    // DSP. 'T' plus the name, cut to one byte, gives "T" for each field, hence "TT".
    EXPECT_EQ(out.bytes().mid(first->offset, 2), templateFile.bytes().mid(first->offset, 2));
    EXPECT_EQ(out.bytes().mid(first->offset, 2), QByteArray("TT"));
}

TEST_F(CfgConverterUpdate, ResizedFieldTakesTheTemplateSoLaterFieldsKeepTheirOffsets) {
    const ks::ConfigFile out = convert();
    // NAME grew from 16 to 24 bytes, so it is the template's 'T' plus "NAME" with 19 dots.
    // LOCATION keeps the source's 16 bytes at its new offset.
    EXPECT_EQ(fieldBytes(out.bytes(), newLayout, "DEVICE", "NAME"), QByteArray("TNAME..................."));
    EXPECT_EQ(fieldBytes(out.bytes(), newLayout, "DEVICE", "LOCATION"), QByteArray("SLOCATION......."));
}

TEST_F(CfgConverterUpdate, RevisionsOfSourceAndTemplateMustBeThoseOfTheirDescriptors) {
    const QString mismatch = QStringLiteral("Invalid argument(s): Config version mismatch between .json and .cfg");
    QByteArray devSource = sourceFile.bytes();
    // Byte 9 is the high byte of PREF_VERSION, and bit 7 there is the development flag. The source
    // then claims a development revision that the old descriptor does not have.
    devSource[9] = static_cast<char>(0x80);
    // The cases are a flagged source, a revision 0x0012 file given as source, and a revision
    // 0x0011 file given as template; each must fail with the same mismatch message.
    const std::pair<ks::ConfigFile, ks::ConfigFile> cases[] = {
        {ks::ConfigFile(devSource), templateFile},
        {templateFile, templateFile},
        {sourceFile, sourceFile},
    };
    for (const auto &[from, model] : cases) {
        try {
            runUntilDone(converter.convert(from, descriptorOf(newLayout), model));
            ADD_FAILURE() << "converted " << from.info().toString().toStdString();
        } catch (const ks::ArgumentError &error) {
            EXPECT_EQ(error.toString(), mismatch);
        }
    }
}

TEST_F(CfgConverterUpdate, FilesShorterThanTheirLayoutFailWithARangeError) {
    // Dropping the last byte leaves the file one byte short of its layout, whether it is the
    // source or the template.
    const ks::ConfigFile shortSource(sourceFile.bytes().chopped(1));
    const ks::ConfigFile shortTemplate(templateFile.bytes().chopped(1));
    EXPECT_THROW(runUntilDone(converter.convert(shortSource, descriptorOf(newLayout), templateFile)), ks::RangeError);
    EXPECT_THROW(runUntilDone(converter.convert(sourceFile, descriptorOf(newLayout), shortTemplate)), ks::RangeError);
}

TEST(CfgConverter, FieldAddedBetweenTwoLandsInTargetOrder) {
    // Member order, not name order: a reader that sorted keys would put z last.
    const auto layout = [](const char *version, const char *fields) {
        // ordered_json keeps z between x and y; the header takes 8 + 2 + 2 = 12 bytes, so category
        // A begins at offset 12.
        return ks::CfgDescriptor::fromJson(nlohmann::ordered_json::parse(
            std::string(R"({"meta": {"hwId": "021b", "cfgVersion": ")") + version +
            R"(", "cfgOrder": ["HEADER", "A"]}, "data": {"HEADER": {"MAGIC": {"bytes": 8}, "PREF_VERSION": {"bytes": 2},
               "HW_ID": {"bytes": 2}}, "A": {)" +
            fields + "}}}"));
    };
    const ks::CfgDescriptor old = layout("0x0001", R"("x": {"bytes": 2}, "y": {"bytes": 4})");
    const ks::CfgDescriptor target = layout("0x0002", R"("x": {"bytes": 2}, "z": {"bytes": 1}, "y": {"bytes": 4})");
    // The header holds revision 0x0001, low byte first, followed by hwId 021b; the model holds
    // revision 0x0002.
    const ks::ConfigFile from(QByteArray("MAGIC...\x01\x00\x1b\x02", 12) + "xxyyyy");
    const ks::ConfigFile model(QByteArray("magic...\x02\x00\x1b\x02", 12) + "XXZYYYY");

    const ks::ConfigFile out = runUntilDone(ks::CfgConverter(old).convert(from, target, model));

    // The magic, HW_ID, x and y come from the source; PREF_VERSION and the new z come from the
    // model, so z sits in the target's place.
    EXPECT_EQ(out.bytes(), QByteArray("MAGIC...\x02\x00\x1b\x02", 12) + "xxZyyyy");
    EXPECT_EQ(out.info().toString(), QStringLiteral("dev: 021b, rev: 0002"));
}

TEST(CfgConverter, IdenticalLayoutsTakeOnlyPrefVersionFromTheTemplate) {
    const cfg_fixtures::Layout layout = cfg_fixtures::revision12();
    const ks::CfgDescriptor descriptor = descriptorOf(layout);
    const ks::ConfigFile from = fileOf(layout, source);
    const ks::ConfigFile model = fileOf(layout, templ);
    QByteArray expected = from.bytes();
    // Offset 8, length 2 is PREF_VERSION, right after the 8-byte PREF_MAGIC.
    expected.replace(8, 2, model.bytes().mid(8, 2));

    EXPECT_EQ(runUntilDone(ks::CfgConverter(descriptor).convert(from, descriptor, model)).bytes(), expected);
    EXPECT_EQ(ks::CfgConverter(descriptor).toString(), QStringLiteral("x -> hwId: 021b, rev: 0012"));
}

} // namespace
