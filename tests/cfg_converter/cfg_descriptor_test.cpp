/*
 * Checks how CfgDescriptor::fromJson reads a layout descriptor. It splits the revision and its
 * development flag out of cfgVersion. It gives fields offsets by walking the ordered categories in
 * member order, and annotates its data with them. Malformed descriptors, sizes that are no byte
 * count and offsets past the int range must raise ArgumentError, with messages that name the
 * field.
 */
#include "ks_cfg_converter/src/cfg_descriptor.h"
#include "ks_firmware_loader/src/async/exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "cfg_fixtures.h"

namespace {

// Revision 0x0012's descriptor with only cfgVersion replaced, so any change in the result comes
// from the version text.
nlohmann::ordered_json withVersion(const std::string &version) {
    nlohmann::ordered_json json = cfg_fixtures::descriptorJson(cfg_fixtures::revision12());
    json["meta"]["cfgVersion"] = version;
    return json;
}

TEST(CfgDescriptor, RevisionComesFromCfgVersionWithBitFifteenAsTheFlag) {
    // Bit 15 is the flag and is cleared from the value: 0x81ab gives isDev with 0x1ab. "0X" is
    // accepted, and "0x12" is printed with four digits as 0012, while toString keeps the flag in
    // the text.
    const std::tuple<std::string, bool, int, QString> cases[] = {
        {"0x8012", true, 0x12, "8012"},  {"0x0012", false, 0x12, "0012"},   {"0X8012", true, 0x12, "8012"},
        {"0x81ab", true, 0x1ab, "81ab"}, {"0x1234", false, 0x1234, "1234"}, {"0x12", false, 0x12, "0012"},
    };
    for (const auto &[version, isDev, value, text] : cases) {
        const ks::CfgDescriptor descriptor = ks::CfgDescriptor::fromJson(withVersion(version));
        EXPECT_EQ(descriptor.revision().isDev, isDev) << version;
        EXPECT_EQ(descriptor.revision().value, value) << version;
        EXPECT_EQ(descriptor.toString(), "hwId: 021b, rev: " + text);
    }
}

TEST(CfgDescriptor, OffsetsRunOverTheOrderedCategoriesInMemberOrder) {
    const ks::CfgDescriptor descriptor =
        ks::CfgDescriptor::fromJson(cfg_fixtures::descriptorJson(cfg_fixtures::revision12()));
    EXPECT_EQ(descriptor.cfgOrder(), (QStringList{"HEADER", "NETWORK", "AUDIO", "DSP", "DEVICE"}));
    // Offsets add up sizes in order: the header's 8 + 2 + 2 puts IP_ADDR at 12. Four 4-byte fields
    // bring DHCP to 28, then VOLUME 29, GAIN 30, EQ_PRESET 31 and LIMITER 32. NAME sits at 33, and
    // its 24 bytes put LOCATION at 57.
    const std::tuple<QString, QString, int, int> fields[] = {
        {"HEADER", "PREF_VERSION", 8, 2}, {"NETWORK", "IP_ADDR", 12, 4}, {"NETWORK", "DHCP", 28, 1},
        {"AUDIO", "VOLUME", 29, 1},       {"DSP", "LIMITER", 32, 1},     {"DEVICE", "LOCATION", 57, 16},
    };
    for (const auto &[category, name, offset, bytes] : fields) {
        const std::optional<ks::CfgField> field = descriptor.field(category, name);
        ASSERT_TRUE(field) << name.toStdString();
        EXPECT_EQ(field->offset, offset) << name.toStdString();
        EXPECT_EQ(field->bytes, bytes) << name.toStdString();
    }
    EXPECT_EQ(descriptor.data()["DEVICE"]["LOCATION"]["offset"], 57);
    EXPECT_EQ(descriptor.data()["DEVICE"]["LOCATION"]["type"], "string");
    // FACTORY is in data but not in cfgOrder, so it gets no offset and field() finds nothing;
    // EQ_PRESET is no longer in revision 12's AUDIO.
    EXPECT_FALSE(descriptor.data()["FACTORY"]["SERIAL"].contains("offset"));
    EXPECT_FALSE(descriptor.field("FACTORY", "SERIAL"));
    EXPECT_FALSE(descriptor.field("AUDIO", "EQ_PRESET"));
}

TEST(CfgDescriptor, MalformedDescriptorsFailWithAnArgumentError) {
    const std::pair<const char *, std::function<void(nlohmann::ordered_json &)>> cases[] = {
        {"no meta", [](nlohmann::ordered_json &j) { j.erase("meta"); }},
        {"hwId a number", [](nlohmann::ordered_json &j) { j["meta"]["hwId"] = 0x21b; }},
        {"cfgVersion not hexadecimal", [](nlohmann::ordered_json &j) { j["meta"]["cfgVersion"] = "0x12g4"; }},
        {"cfgVersion without digits", [](nlohmann::ordered_json &j) { j["meta"]["cfgVersion"] = "0x"; }},
        {"category name a number", [](nlohmann::ordered_json &j) { j["meta"]["cfgOrder"].push_back(7); }},
        {"ordered category missing", [](nlohmann::ordered_json &j) { j["data"].erase("DSP"); }},
        {"data an array", [](nlohmann::ordered_json &j) { j["data"] = nlohmann::ordered_json::array(); }},
        {"size a text", [](nlohmann::ordered_json &j) { j["data"]["DSP"]["LIMITER"]["bytes"] = "1"; }},
        {"size a fraction", [](nlohmann::ordered_json &j) { j["data"]["DSP"]["LIMITER"]["bytes"] = 1.5; }},
        {"size missing", [](nlohmann::ordered_json &j) { j["data"]["DSP"]["LIMITER"].erase("bytes"); }},
    };
    for (const auto &[name, spoil] : cases) {
        nlohmann::ordered_json json = cfg_fixtures::descriptorJson(cfg_fixtures::revision12());
        spoil(json);
        EXPECT_THROW(ks::CfgDescriptor::fromJson(json), ks::ArgumentError) << name;
    }
}

TEST(CfgDescriptor, SizesAndTheirSumsMustFitTheOffsetsAndNameTheFieldOtherwise) {
    // Parsing a number past 64 bits yields a floating-point value, which the message prints as
    // such. In the sum case VOLUME alone already ends past the int range, 29 + 2147483647, so the
    // error names VOLUME before LIMITER is reached.
    const std::tuple<const char *, std::function<void(nlohmann::ordered_json &)>, QString> cases[] = {
        {"negative size", [](nlohmann::ordered_json &j) { j["data"]["DSP"]["LIMITER"]["bytes"] = -1; },
         "Layout descriptor field DSP/LIMITER has a size that is no byte count: -1"},
        {"size beyond int", [](nlohmann::ordered_json &j) { j["data"]["DSP"]["LIMITER"]["bytes"] = 2147483648u; },
         "Layout descriptor field DSP/LIMITER has a size that is no byte count: 2147483648"},
        {"parsed size beyond 64 bits",
         [](nlohmann::ordered_json &j) {
             j["data"]["DSP"]["LIMITER"]["bytes"] = nlohmann::ordered_json::parse("18446744073709551616");
         },
         "Layout descriptor field DSP/LIMITER has a size that is no byte count: 1.8446744073709552e+19"},
        {"sum beyond int",
         [](nlohmann::ordered_json &j) {
             j["data"]["AUDIO"]["VOLUME"]["bytes"] = 2147483647;
             j["data"]["DSP"]["LIMITER"]["bytes"] = 2147483647;
         },
         "Layout descriptor field AUDIO/VOLUME ends beyond 2147483647 bytes"},
        {"category not an object",
         [](nlohmann::ordered_json &j) { j["data"]["DSP"] = nlohmann::ordered_json::array(); },
         "Layout descriptor category DSP is not an object"},
    };
    for (const auto &[name, spoil, message] : cases) {
        nlohmann::ordered_json json = cfg_fixtures::descriptorJson(cfg_fixtures::revision12());
        spoil(json);
        try {
            ks::CfgDescriptor::fromJson(json);
            ADD_FAILURE() << name << " accepted";
        } catch (const ks::ArgumentError &error) {
            EXPECT_EQ(error.message(), message) << name;
        }
    }
}

TEST(CfgDescriptor, TwoHugeFieldsAndASmallOneAreNoLayoutOfTwoBytes) {
    // 2147483647 + 2147483647 + 4 is 2^32 + 2, which a 32-bit sum would wrap to a two-byte layout.
    const nlohmann::ordered_json json = {
        {"meta", {{"hwId", "021b"}, {"cfgVersion", "0x0012"}, {"cfgOrder", {"A"}}}},
        {"data", {{"A", {{"x", {{"bytes", 2147483647}}}, {"y", {{"bytes", 2147483647}}}, {"z", {{"bytes", 4}}}}}}},
    };
    // The dump and parse round trip gives the numbers the types the parser assigns, as in a
    // descriptor read from text.
    EXPECT_THROW(ks::CfgDescriptor::fromJson(nlohmann::ordered_json::parse(json.dump())), ks::ArgumentError);
}

} // namespace
