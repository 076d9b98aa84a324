#pragma once

#include "ks_tidewell_app/src/utils/providers/provider.h"

#include "ks_firmware_loader/src/async/job.h"

#include <QCoro/QCoroTask>

namespace tidewell {

// The firmware transfer to the microphone that runs now, if any, so that closing the window can
// stop it before the microphone is disconnected.
class MicRunningTransfer {
public:
    // The transfer that starts now; an earlier one has ended, or ends by itself.
    void track(ks::JobCanceller canceller) { canceller_ = std::move(canceller); }
    // Stops the running transfer, which then leaves remote control mode, and completes once it
    // has ended; at once when none runs.
    QCoro::Task<> cancel() const { return canceller_.cancel(); }

private:
    ks::JobCanceller canceller_;
};

// Kept for the run: the transfer and the close that stops it may read it at any time.
extern const Provider<MicRunningTransfer> micRunningTransferProvider;

} // namespace tidewell
