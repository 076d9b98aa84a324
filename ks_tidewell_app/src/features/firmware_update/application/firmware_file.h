#pragma once

#include "ks_tidewell_app/src/features/firmware_update/domain/firmware_data.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"
#include "ks_tidewell_app/src/utils/providers/state_notifier.h"

#include <optional>

namespace tidewell {

// The chosen firmware archive, or none; changed only by FirmwareUpdateService::setFirmwareFile.
class FirmwareFile : public StateNotifier<std::optional<FirmwareData>> {
public:
    FirmwareFile() : StateNotifier(std::nullopt) {}
};

// Released when unwatched.
extern const Provider<FirmwareFile> firmwareFileProvider;

} // namespace tidewell
