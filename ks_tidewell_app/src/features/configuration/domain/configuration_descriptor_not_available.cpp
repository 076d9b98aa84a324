/*
 * Builds the exception's message from a fixed prefix and the info's text, and keeps the info for
 * callers to read.
 */
#include "ks_tidewell_app/src/features/configuration/domain/configuration_descriptor_not_available.h"

namespace tidewell {

ConfigurationDescriptorNotAvailable::ConfigurationDescriptorNotAvailable(ks::ConfigInfo info)
    : ks::Exception(QStringLiteral("Configuration descriptor not available: ") + info.toString()),
      info_(std::move(info)) {}

} // namespace tidewell
