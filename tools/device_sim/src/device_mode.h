#pragma once

namespace sim {

// What a simulated device is running.
enum class DeviceMode {
    // CNAP and web answer; the bootloader port is silent.
    application,
    // Only the bootloader port answers; CNAP is silent and the web server refuses connections.
    bootloader,
    // Between RESET_RUN and the application: everything silent, connections refused.
    restarting,
    // Died during an update (BootloaderFaults::dieAfterProgramFrames): silent until its mode is set.
    dead,
};

} // namespace sim
