#pragma once

#include <QByteArray>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// Layout descriptors and configuration files of two revisions of hardware 021b, made the way a
// device's tools would write them. Revision 0x0012 adds NETWORK.DNS, moves AUDIO.EQ_PRESET into
// its new category DSP and widens DEVICE.NAME from 16 to 24 bytes; HEADER.PREF_VERSION holds the
// revision in both.
namespace cfg_fixtures {

struct Field {
    std::string name;
    int bytes;
    std::string type;
};

struct Category {
    std::string name;
    std::vector<Field> fields;
};

struct Layout {
    int cfgVersion;
    // In file order.
    std::vector<Category> categories;
    // In "data" but not in "cfgOrder".
    std::vector<Category> unlisted;
};

Layout revision11();
Layout revision12();

nlohmann::ordered_json descriptorJson(const Layout &layout);

// A file of this layout for one device: the header names the layout's revision, and every other
// field holds bytes that tell the device and the field apart.
QByteArray configFile(const Layout &layout, char device);

// The bytes of one field in a file of this layout; empty when the layout has no such field.
QByteArray fieldBytes(const QByteArray &file, const Layout &layout, const std::string &category,
                      const std::string &field);

} // namespace cfg_fixtures
