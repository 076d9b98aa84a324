#pragma once

#include "ks_firmware_loader/src/models/config_revision.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace ks {

// Where one field of a configuration layout lies in the file.
struct CfgField {
    int offset = 0;
    int bytes = 0;
};

// The layout of one configuration revision of one hardware id, read from a JSON layout
// descriptor: categories in file order, their fields in member order, every field's offset.
class CfgDescriptor {
public:
    // The JSON must have been read with its member order kept. Fails with ArgumentError for a
    // missing or mistyped member, a category of "cfgOrder" missing from "data", a "cfgVersion"
    // that is not hexadecimal after its first two characters, and a field size that is negative,
    // beyond int or makes the layout longer than int can count.
    static CfgDescriptor fromJson(const nlohmann::ordered_json &json);

    const QString &hwId() const { return hwId_; }
    const ConfigRevision &revision() const { return revision_; }
    const QStringList &cfgOrder() const { return cfgOrder_; }
    // "data" as read; each field of a category in cfgOrder has gained its "offset".
    const nlohmann::ordered_json &data() const { return data_; }
    // The length of a file of this layout.
    int length() const { return length_; }

    // None unless the layout holds the category and, within it, the field.
    std::optional<CfgField> field(const QString &category, const QString &name) const;
    // The place of one member of data()[category], for a category in cfgOrder.
    static CfgField fieldAt(const nlohmann::ordered_json &field);

    // "hwId: 021b, rev: 8012"
    QString toString() const;

private:
    CfgDescriptor() = default;

    static ConfigRevision getRevision(const nlohmann::ordered_json &meta);
    static QStringList getCatagories(const nlohmann::ordered_json &meta);
    // Sizes, offsets and their sums stay within int; anything else fails with ArgumentError
    // naming the field.
    void calcOffsets();
    static int fieldSize(const QString &name, const nlohmann::ordered_json &field);

    QString hwId_;
    ConfigRevision revision_;
    QStringList cfgOrder_;
    nlohmann::ordered_json data_;
    int length_ = 0;
};

} // namespace ks
