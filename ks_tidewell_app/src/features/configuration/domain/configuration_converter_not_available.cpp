/*
 * Builds the exception's message from a fixed prefix and the info's text, and keeps the info for
 * callers to read.
 */
#include "ks_tidewell_app/src/features/configuration/domain/configuration_converter_not_available.h"

namespace tidewell {

ConfigurationConverterNotAvailable::ConfigurationConverterNotAvailable(ks::ConfigInfo info)
    : ks::Exception(QStringLiteral("Configuration converter not available: ") + info.toString()),
      info_(std::move(info)) {}

} // namespace tidewell
