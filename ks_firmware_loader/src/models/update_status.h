#pragma once

#include "ks_firmware_loader/src/models/loader_progress.h"
#include "ks_firmware_loader/src/models/microchip_update_step.h"
#include "ks_firmware_loader/src/models/microphone_update_step.h"

#include <optional>
#include <variant>

namespace ks {

using UpdateStep = std::variant<MicrochipUpdateStep, MicrophoneUpdateStep>;

// The step a target has reached; attempts only with the network update's waiting step.
class UpdateStatus : public LoaderProgress {
public:
    UpdateStatus(QString target, std::optional<int> attempts, UpdateStep state)
        : LoaderProgress(std::move(target)), attempts_(attempts), state_(state) {}

    const std::optional<int> &attempts() const { return attempts_; }
    const UpdateStep &state() const { return state_; }
    QString toString() const override;

private:
    std::optional<int> attempts_;
    UpdateStep state_;
};

} // namespace ks
