#pragma once

#include <QString>

#include <nlohmann/json.hpp>

namespace tidewell {

// Decodes JSON text keeping the members' order. Fails with an Exception that carries the
// decoder's text for every decoding error: text that is not JSON, a number beyond a double.
nlohmann::ordered_json decodeJson(const QString &text);

} // namespace tidewell
