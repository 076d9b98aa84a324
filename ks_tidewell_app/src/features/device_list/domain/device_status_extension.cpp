/*
 * Maps a network update's step to the status a listed device row shows; resetRun, waiting and
 * uploading all read as updating.
 */
#include "ks_tidewell_app/src/features/device_list/domain/device_status_extension.h"

namespace tidewell {

namespace {

DeviceStatus fromStep(ks::MicrochipUpdateStep step) {
    using Step = ks::MicrochipUpdateStep;
    switch (step) {
    case Step::running: return DeviceStatus::online;
    case Step::bootloader: return DeviceStatus::bootloader;
    case Step::resetRun:
    case Step::waiting:
    case Step::uploading: return DeviceStatus::updating;
    case Step::failure: return DeviceStatus::fail;
    case Step::configuration: return DeviceStatus::configuration;
    case Step::connectionTimeout: return DeviceStatus::offline;
    }
    // Reached for a step value outside the listed cases.
    return DeviceStatus::unknown;
}

} // namespace

DeviceStatus DeviceStatusExtension::fromUpdateStatus(const ks::UpdateStatus &status) {
    const auto *step = std::get_if<ks::MicrochipUpdateStep>(&status.state());
    return step ? fromStep(*step) : DeviceStatus::unknown;
}

} // namespace tidewell
