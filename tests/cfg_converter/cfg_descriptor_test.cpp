#include "ks_cfg_converter/src/cfg_descriptor.h"
#include "ks_firmware_loader/src/async/exceptions.h"

#include <gtest/gtest.h>

#include "cfg_fixtures.h"

namespace {

nlohmann::ordered_json withVersion(const std::string &version) {
    nlohmann::ordered_json json = cfg_fixtures::descriptorJson(cfg_fixtures::revision12());
    json["meta"]["cfgVersion"] = version;
    return json;
}

TEST(CfgDescriptor, RevisionComesFromCfgVersionWithBitFifteenAsTheFlag) {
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

} // namespace
