/*
 * Builds the status failure with its message and keeps the status and answering URI.
 */
#include "ks_firmware_loader/src/http/http_errors.h"

namespace ks {

HttpStatusError::HttpStatusError(int status, QUrl responseUrl)
    : Exception(QStringLiteral("Unexpected status %1").arg(status)), status_(status),
      responseUrl_(std::move(responseUrl)) {}

} // namespace ks
