#pragma once

#include "ks_tidewell_app/src/features/mic_update/domain/mic_info.h"

#include "ks_firmware_loader/src/mic/mic_target.h"

#include <memory>

namespace tidewell {

// The open connection to one microphone: its serial target, owned by the connection holder
// until it closes it, and what the microphone told about itself.
struct MicConnection {
    std::shared_ptr<ks::MicTarget> target;
    MicInfo info;
};

} // namespace tidewell
