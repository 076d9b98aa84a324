#pragma once

#include <QString>

#include <nlohmann/json.hpp>

namespace tidewell {

// Decodes JSON text keeping the members' order. Fails with an Exception that carries the
// decoder's text when the text is not JSON.
nlohmann::ordered_json decodeJson(const QString &text);

} // namespace tidewell
