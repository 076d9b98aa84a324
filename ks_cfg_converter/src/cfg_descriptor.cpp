/*
 * Builds a layout descriptor from JSON: it reads the hardware id, the revision from the
 * hexadecimal cfgVersion and the category order, and keeps a copy of "data". It then walks the
 * categories in order, writing each field's running offset into it and summing the sizes into the
 * layout length. JSON access errors raised anywhere during the build are turned into
 * ArgumentError. Later lookups read the stored offsets back and report a category outside cfgOrder
 * as absent.
 */
#include "ks_cfg_converter/src/cfg_descriptor.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include <QtNumeric>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace ks {

namespace {

constexpr unsigned kDevFlag = 0x8000;
// For cfgVersion "0x8012" the digits are "8012"; bit 0x8000 marks a dev revision, and the low 15
// bits give revision 0x12, which is 18.
constexpr unsigned kRevisionMask = 0x7FFF;
// Eight hexadecimal digits still fit the unsigned parse.
constexpr qsizetype kMaxVersionDigits = 8;

QString text(const nlohmann::ordered_json &value) { return QString::fromStdString(value.get<std::string>()); }

std::string key(const QString &name) { return name.toStdString(); }

bool isHexadecimal(const QString &digits) {
    const auto isHexDigit = [](QChar c) { return c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f'); };
    return !digits.isEmpty() && digits.size() <= kMaxVersionDigits &&
           std::all_of(digits.begin(), digits.end(), isHexDigit);
}

} // namespace

CfgDescriptor CfgDescriptor::fromJson(const nlohmann::ordered_json &json) {
    try {
        CfgDescriptor descriptor;
        const nlohmann::ordered_json &meta = json.at("meta");
        descriptor.hwId_ = text(meta.at("hwId"));
        descriptor.revision_ = getRevision(meta);
        descriptor.cfgOrder_ = getCatagories(meta);
        descriptor.data_ = json.at("data");
        if (!descriptor.data_.is_object()) {
            throw ArgumentError(QStringLiteral("Layout descriptor \"data\" is not an object"));
        }
        descriptor.calcOffsets();
        return descriptor;
    } catch (const nlohmann::ordered_json::exception &error) {
        throw ArgumentError(QStringLiteral("Invalid layout descriptor: ") + QString::fromUtf8(error.what()));
    }
}

ConfigRevision CfgDescriptor::getRevision(const nlohmann::ordered_json &meta) {
    constexpr int hexBase = 16;
    // The prefix is "0x" or "0X"; it is never looked at.
    const QString digits = text(meta.at("cfgVersion")).mid(2);
    if (!isHexadecimal(digits)) {
        throw ArgumentError(QStringLiteral("Layout descriptor cfgVersion is not hexadecimal: ") + digits);
    }
    const unsigned version = digits.toUInt(nullptr, hexBase);
    return ConfigRevision{(version & kDevFlag) != 0, static_cast<int>(version & kRevisionMask)};
}

QStringList CfgDescriptor::getCatagories(const nlohmann::ordered_json &meta) {
    QStringList categories;
    for (const auto &category : meta.at("cfgOrder")) {
        categories.append(text(category));
    }
    return categories;
}

void CfgDescriptor::calcOffsets() {
    int offset = 0;
    for (const QString &category : cfgOrder_) {
        nlohmann::ordered_json &fields = data_.at(key(category));
        if (!fields.is_object()) {
            throw ArgumentError(QStringLiteral("Layout descriptor category %1 is not an object").arg(category));
        }
        // item is a copy of the iteration proxy, but its value() still refers into data_, so the
        // offset is written into the descriptor's own data.
        for (auto item : fields.items()) {
            const QString name = category + u'/' + QString::fromStdString(item.key());
            const int bytes = fieldSize(name, item.value());
            // Written before the addition, so it is the field's start: sizes 2 then 4 give offsets
            // 0 and 2 and a length of 6.
            item.value()["offset"] = offset;
            // qAddOverflow writes the sum back into offset and reports whether int overflowed.
            if (qAddOverflow(offset, bytes, &offset)) {
                throw ArgumentError(QStringLiteral("Layout descriptor field %1 ends beyond %2 bytes")
                                        .arg(name)
                                        .arg(std::numeric_limits<int>::max()));
            }
        }
    }
    length_ = offset;
}

int CfgDescriptor::fieldSize(const QString &name, const nlohmann::ordered_json &field) {
    constexpr std::int64_t kMaxSize = std::numeric_limits<int>::max();
    const nlohmann::ordered_json &bytes = field.at("bytes");
    // Parsed text gives unsigned integers beyond the signed range; built values may be signed.
    const bool fits = bytes.is_number_unsigned() ? bytes.get<std::uint64_t>() <= static_cast<std::uint64_t>(kMaxSize)
                                                 : bytes.is_number_integer() && bytes.get<std::int64_t>() >= 0 &&
                                                       bytes.get<std::int64_t>() <= kMaxSize;
    if (!fits) {
        throw ArgumentError(QStringLiteral("Layout descriptor field %1 has a size that is no byte count: %2")
                                .arg(name, QString::fromStdString(bytes.dump())));
    }
    // The bound check above makes this narrowing exact.
    return static_cast<int>(bytes.get<std::int64_t>());
}

CfgField CfgDescriptor::fieldAt(const nlohmann::ordered_json &field) {
    // Reads int values, so a field without an offset, such as one outside cfgOrder, makes at()
    // throw.
    return CfgField{field.at("offset").get<int>(), field.at("bytes").get<int>()};
}

std::optional<CfgField> CfgDescriptor::field(const QString &category, const QString &name) const {
    // Categories that are in data but not in cfgOrder never got offsets, so they are reported as
    // absent rather than read.
    if (!cfgOrder_.contains(category)) {
        return std::nullopt;
    }
    const nlohmann::ordered_json &fields = data_.at(key(category));
    const auto found = fields.find(key(name));
    return found == fields.end() ? std::nullopt : std::optional<CfgField>(fieldAt(*found));
}

QString CfgDescriptor::toString() const { return QStringLiteral("hwId: %1, rev: %2").arg(hwId_, revision_.toString()); }

} // namespace ks
