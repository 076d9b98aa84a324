/*
 * Groups the loader's timings with the reset watch's timings for one update service.
 */
#pragma once

#include "ks_tidewell_app/src/features/mic_update/application/mic_reset_watch.h"

#include "ks_firmware_loader/src/mic/mic_loader.h"

namespace tidewell {

struct MicUpdateTimings {
    ks::MicLoaderTimings loader;
    MicResetTimings reset;
};

} // namespace tidewell
