#pragma once

#include "ks_firmware_loader/src/async/exceptions.h"

#include <QLatin1String>
#include <QString>

#include <algorithm>
#include <array>
#include <optional>
#include <type_traits>

namespace ks {

// One row of an enumeration's table: the value, its name as the text forms show it, and
// whatever else the enumeration carries per value (a wire text, a payload).
template <typename E, typename Extra = const char *>
struct EnumEntry {
    E value;
    const char *name;
    Extra extra{};
};

// The one table of an enumeration, specialised beside its declaration:
//   template <> struct EnumTable<CmdID> {
//       static constexpr const char *type = "CmdID";
//       static constexpr std::array entries{EnumEntry<CmdID>{CmdID::readBootInfo, "readBootInfo"}, ...};
//   };
// Text forms and lookups all come from it.
template <typename E>
struct EnumTable;

// The row of a value, or null for a code that no value has.
template <typename E>
constexpr const auto *findEnumEntry(E value) {
    const auto &entries = EnumTable<E>::entries;
    const auto found =
        std::find_if(entries.begin(), entries.end(), [value](const auto &entry) { return entry.value == value; });
    return found == entries.end() ? nullptr : &*found;
}

template <typename E>
const auto &enumEntry(E value) {
    const auto *entry = findEnumEntry(value);
    if (!entry) {
        throw StateError(QStringLiteral("No element"));
    }
    return *entry;
}

// The value's name: "readBootInfo".
template <typename E>
QString enumName(E value) {
    return QLatin1String(enumEntry(value).name);
}

// The text form of the value: "CmdID.readBootInfo".
template <typename E>
QString enumText(E value) {
    return QLatin1String(EnumTable<E>::type) + u'.' + enumName(value);
}

// The value with this code; StateError "No element" when no value has it.
template <typename E>
E enumFromCode(qint64 code) {
    using Code = std::underlying_type_t<E>;
    if (code < std::numeric_limits<Code>::min() || code > std::numeric_limits<Code>::max()) {
        throw StateError(QStringLiteral("No element"));
    }
    return enumEntry(static_cast<E>(code)).value;
}

// The value with this name, or none.
template <typename E>
std::optional<E> enumFromName(QStringView name) {
    for (const auto &entry : EnumTable<E>::entries) {
        if (name == QLatin1String(entry.name)) {
            return entry.value;
        }
    }
    return std::nullopt;
}

} // namespace ks
