#pragma once

#include "ks_firmware_loader/src/firmware/cua_archive.h"
#include "ks_firmware_loader/src/firmware/microchip_loader.h"
#include "tools/device_sim/src/cua_builder.h"

#include "fast_bootloader_timings.h"

#include <QList>

#include <memory>
#include <utility>

namespace testing_support {

// The device type of the simulated devices' bootloader.
inline constexpr quint16 kDeviceType = 0x1a2b;

// A network update with the program's own limits on every answer (ownBootloaderTimings).
inline ks::LoaderTimings ownLoaderTimings() {
    ks::LoaderTimings timings;
    timings.mcfwu = ownBootloaderTimings();
    return timings;
}

// A network update with short waits, a fast bootloader and a quick connect time-out, for the
// tests that run those limits out.
inline ks::LoaderTimings fastLoaderTimings() {
    using namespace std::chrono_literals;
    ks::LoaderTimings timings;
    timings.mcfwu = fastBootloaderTimings();
    timings.bootInfoTimeout = 20ms;
    timings.http = ks::HttpTimeouts{25ms, 300ms};
    return timings;
}

// An archive for the given device type holding the files in order.
inline std::shared_ptr<const ks::CuaArchive> archiveOf(const QList<std::pair<QString, QByteArray>> &files,
                                                       quint16 type = kDeviceType) {
    sim::CuaBuilder builder;
    builder.info(type);
    for (const auto &[name, bytes] : files) {
        builder.entry(name, bytes);
    }
    return std::make_shared<const ks::CuaArchive>(builder.build());
}

} // namespace testing_support
