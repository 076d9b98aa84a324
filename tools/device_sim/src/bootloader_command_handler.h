#pragma once

#include "tools/device_sim/src/bootloader_answer.h"
#include "tools/device_sim/src/bootloader_request.h"
#include "tools/device_sim/src/device_identity.h"

#include <QByteArray>
#include <QHostAddress>

#include <optional>

namespace sim {

// What the bootloader does with one request.
struct BootloaderOutcome {
    // None: no answer at all.
    std::optional<BootloaderAnswer> answer;
    // An accepted RESET_RUN: the device leaves its bootloader.
    bool resetRun = false;
};

// The bootloader's commands and the state they change: reservation and flash image. The flash image
// outlives restarts, so that a restarted application can tell what was programmed.
class BootloaderCommandHandler {
public:
    explicit BootloaderCommandHandler(QHostAddress address) : address_(std::move(address)) {}

    void setIdentity(const DeviceIdentity &identity) { identity_ = identity; }

    BootloaderOutcome handle(const BootloaderRequest &request);

    const QByteArray &flashImage() const { return flash_; }
    // Records were written since the last erase.
    bool programmed() const { return programmed_; }

private:
    BootloaderAnswer execute(const BootloaderRequest &request);
    BootloaderAnswer programFlash(const BootloaderRequest &request);
    BootloaderAnswer readProgramCrc(const BootloaderRequest &request) const;
    bool needsReservation() const;

    QHostAddress address_;
    DeviceIdentity identity_;
    QByteArray flash_;
    // The data of the last PROGRAM_FLASH and where its records begin in the image.
    QByteArray lastProgramData_;
    qsizetype lastProgramAt_ = 0;
    bool programmed_ = false;
    bool reserved_ = false;
};

} // namespace sim
