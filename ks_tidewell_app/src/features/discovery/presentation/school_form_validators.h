#pragma once

#include <QString>

#include <optional>

namespace tidewell::SchoolFormValidators {

inline const QString kTooShort = QStringLiteral("Too short");
inline const QString kInvalidIp = QStringLiteral("Invalid IP");
inline const QString kInvalidRange = QStringLiteral("Invalid range");
// Names shorter than this are refused; blanks count as characters.
inline constexpr int kMinimumNameLength = 3;

// Each gives the message to show under its field, none when the text is valid. Addresses are
// four dotted decimal octets only: short forms such as "10.0.0" are refused.
std::optional<QString> nameMessage(const QString &name);
std::optional<QString> startIpMessage(const QString &start);
// Compares with the start only when both are addresses; an end equal to the start is valid.
std::optional<QString> endIpMessage(const QString &start, const QString &end);

} // namespace tidewell::SchoolFormValidators
