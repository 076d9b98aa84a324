#pragma once

#include "ks_firmware_loader/src/http/http_client.h"
#include "ks_firmware_loader/src/logging/logger.h"

namespace ks {

// Logs each request, response and failure of a client at FINE: a heading line, "uri: " lines,
// for a failure its text form, then an empty line; never headers or bodies, which may hold a
// device's secrets.
HttpHook uriLoggingHook(Logger &logger);

} // namespace ks
