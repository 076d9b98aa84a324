/*
 * Builds the two fixture layouts of hardware 021b, their descriptor JSON and their configuration
 * files. descriptorJson lists the file categories in cfgOrder and in data, and puts the unlisted
 * ones in data only. configFile writes the listed categories' fields back to back in layout order.
 * Header fields hold a fixed magic, the revision and the hwId, and every other field holds the
 * device letter and its name. fieldBytes walks the same order, so its offsets match those of
 * configFile.
 */
#include "cfg_fixtures.h"

#include <QString>

namespace cfg_fixtures {

namespace {

const std::string hwId = "021b";
constexpr int hwIdValue = 0x021b;

Category header() {
    return {"HEADER", {{"PREF_MAGIC", 8, "string"}, {"PREF_VERSION", 2, "uint16"}, {"PREF_HWID", 2, "uint16"}}};
}

Category factory() { return {"FACTORY", {{"SERIAL", 12, "string"}}}; }

QByteArray headerField(const Layout &layout, const std::string &name) {
    if (name == "PREF_MAGIC") {
        // The explicit length keeps the three trailing NULs; the magic is the same in every file.
        return QByteArray("KSCFG\0\0\0", 8);
    }
    constexpr int lowByte = 0xff;
    // Any header field other than PREF_VERSION gets the hwId, which here means PREF_HWID.
    const int value = name == "PREF_VERSION" ? layout.cfgVersion : hwIdValue;
    // PREF_VERSION: revision value in the low byte, the development flag in the high byte's bit 7.
    const char bytes[] = {static_cast<char>(value & lowByte), static_cast<char>(value >> 8)};
    // The value is stored low byte first: revision 0x0012 becomes the bytes 0x12, 0x00.
    return QByteArray(bytes, sizeof bytes);
}

// The device letter, then the field's name, cut or filled to its size.
QByteArray deviceField(char device, const Field &field) {
    // The text is cut or padded with dots to the field size: 'S' and IP_ADDR in 4 bytes gives
    // "SIP_", and a 1-byte field holds only the letter.
    const QByteArray text = device + QByteArray::fromStdString(field.name);
    return text.leftJustified(field.bytes, '.', true);
}

} // namespace

Layout revision11() {
    return {0x0011,
            {header(),
             {"NETWORK", {{"IP_ADDR", 4, "ipv4"}, {"NETMASK", 4, "ipv4"}, {"GATEWAY", 4, "ipv4"}, {"DHCP", 1, "bool"}}},
             {"AUDIO", {{"VOLUME", 1, "uint8"}, {"GAIN", 1, "int8"}, {"EQ_PRESET", 1, "uint8"}}},
             {"DEVICE", {{"NAME", 16, "string"}, {"LOCATION", 16, "string"}}}},
            {factory()}};
}

Layout revision12() {
    return {0x0012,
            {header(),
             {"NETWORK",
              {{"IP_ADDR", 4, "ipv4"},
               {"NETMASK", 4, "ipv4"},
               {"GATEWAY", 4, "ipv4"},
               {"DNS", 4, "ipv4"},
               {"DHCP", 1, "bool"}}},
             {"AUDIO", {{"VOLUME", 1, "uint8"}, {"GAIN", 1, "int8"}}},
             {"DSP", {{"EQ_PRESET", 1, "uint8"}, {"LIMITER", 1, "bool"}}},
             {"DEVICE", {{"NAME", 24, "string"}, {"LOCATION", 16, "string"}}}},
            {factory()}};
}

nlohmann::ordered_json descriptorJson(const Layout &layout) {
    nlohmann::ordered_json order = nlohmann::ordered_json::array();
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
    const auto addCategory = [&data](const Category &category) {
        nlohmann::ordered_json fields = nlohmann::ordered_json::object();
        for (const Field &field : category.fields) {
            // Every field gets a default of 0; nothing in these tests depends on it.
            fields[field.name] = {{"type", field.type}, {"bytes", field.bytes}, {"default", 0}};
        }
        data[category.name] = fields;
    };
    for (const Category &category : layout.categories) {
        order.push_back(category.name);
        addCategory(category);
    }
    for (const Category &category : layout.unlisted) {
        addCategory(category);
    }
    // The revision is written as 0x and four lower-case hex digits: 0x12 becomes "0x0012".
    const std::string version = "0x" + QString::number(layout.cfgVersion, 16).rightJustified(4, u'0').toStdString();
    return {{"meta", {{"hwId", hwId}, {"cfgVersion", version}, {"cfgOrder", order}}}, {"data", data}};
}

QByteArray configFile(const Layout &layout, char device) {
    QByteArray file;
    // Unlisted categories take no bytes in the file.
    for (const Category &category : layout.categories) {
        for (const Field &field : category.fields) {
            // Categories are told apart by name, so only the one named HEADER gets header values.
            file += category.name == "HEADER" ? headerField(layout, field.name) : deviceField(device, field);
        }
    }
    return file;
}

QByteArray fieldBytes(const QByteArray &file, const Layout &layout, const std::string &category,
                      const std::string &field) {
    int offset = 0;
    for (const Category &c : layout.categories) {
        for (const Field &f : c.fields) {
            if (c.name == category && f.name == field) {
                return file.mid(offset, f.bytes);
            }
            offset += f.bytes;
        }
    }
    // Unlisted categories are not searched either, so their fields also give an empty result.
    return {};
}

} // namespace cfg_fixtures
