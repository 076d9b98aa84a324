/*
 * Defines the provider that makes one FirmwareFile, starting with no archive chosen, and drops it
 * once nothing watches it.
 */
#include "ks_tidewell_app/src/features/firmware_update/application/firmware_file.h"

namespace tidewell {

const Provider<FirmwareFile> firmwareFileProvider{QStringLiteral("firmwareFileProvider"),
                                                  ProviderLifetime::releasedWhenUnwatched,
                                                  [](ProviderRef &) { return std::make_shared<FirmwareFile>(); }};

} // namespace tidewell
