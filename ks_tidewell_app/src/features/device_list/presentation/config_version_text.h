#pragma once

#include <QString>

#include <optional>

namespace tidewell {

// A configuration version as the table shows it: bit 15 marks a development build, the rest is
// the number.
struct ConfigVersionText {
    QString text;
    bool development = false;

    // The stored hexadecimal text; "--" for none or for any text that is not hexadecimal digits.
    static ConfigVersionText of(const std::optional<QString> &cfgVer);
};

} // namespace tidewell
