#pragma once

#include "ks_firmware_loader/src/logging/logger.h"
#include "ks_firmware_loader/src/scanner/ks_device_scanner.h"

#include <memory>

namespace tidewell {

class DeviceList;
class ProviderContainer;

// What a device repository instance shares with the sweeps it starts. Each sweep keeps it, so
// a sweep runs on after the instance that started it has been released.
class DeviceRepositoryContext {
public:
    DeviceRepositoryContext(ProviderContainer &container, ks::Logger &logger);

    ProviderContainer &container() const { return container_; }
    // The "data" logger.
    ks::Logger &logger() const { return *logger_; }
    // The "library" logger, which the scanners get.
    ks::Logger &libraryLogger() const { return *libraryLogger_; }
    const ks::ScannerTimings &scannerTimings() const { return scannerTimings_; }

    // The device list holder, read from the container on first use and kept from then on.
    DeviceList &deviceList();

    // The scanner of the sweep started last, while that sweep runs; only for cancelling.
    std::shared_ptr<ks::KSDeviceScanner> scanner() const { return scanner_.lock(); }
    void setScanner(const std::shared_ptr<ks::KSDeviceScanner> &scanner) { scanner_ = scanner; }

private:
    ProviderContainer &container_;
    ks::Logger *logger_;
    ks::Logger *libraryLogger_;
    ks::ScannerTimings scannerTimings_;
    std::shared_ptr<DeviceList> deviceList_;
    std::weak_ptr<ks::KSDeviceScanner> scanner_;
};

} // namespace tidewell
