#pragma once

#include <QStringView>

#include <optional>

namespace ks {

// An integer written in decimal, or in hexadecimal after "0x", with an optional sign and
// surrounding white space; none for anything else (the whole text must be the number, a NUL
// ends nothing) or a value beyond 64 bits.
std::optional<qint64> parseInteger(QStringView text);

} // namespace ks
