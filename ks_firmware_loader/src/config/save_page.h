#pragma once

#include <QString>

#include <optional>

namespace ks {

// The configuration file name that a device's save page links as "('/<name>?". A "/" in it
// separates folders ("cfg/dev.cfg"). None when the page has no such link, or when a segment
// of the name could leave its place on the device's server: an empty segment, "." or "..", or
// a segment holding "?", "#", "@", "\" or a control character.
std::optional<QString> fileNameOnSavePage(const QString &page);

} // namespace ks
