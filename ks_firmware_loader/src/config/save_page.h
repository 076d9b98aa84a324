#pragma once

#include <QString>

#include <optional>

namespace ks {

// The configuration file name that a device's save page links as "('/<name>?", or none when the
// page has none or the name could leave its path segment ("..", "/", "?", "#", "@", "\",
// control characters, empty).
std::optional<QString> fileNameOnSavePage(const QString &page);

} // namespace ks
