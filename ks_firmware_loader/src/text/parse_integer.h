#pragma once

#include <QStringView>

#include <optional>

namespace ks {

// An integer written in decimal, or in hexadecimal after "0x", with an optional sign and
// surrounding white space; none for anything else or a value beyond 64 bits.
std::optional<qint64> parseInteger(QStringView text);

} // namespace ks
