/*
 * Registers one MicRunningTransfer kept for the run, shared by the transfer that tracks it and by
 * the close that cancels it.
 */
#include "ks_tidewell_app/src/features/mic_update/application/mic_running_transfer.h"

#include "ks_tidewell_app/src/utils/providers/provider_ref.h"

namespace tidewell {

const Provider<MicRunningTransfer> micRunningTransferProvider{
    QStringLiteral("micRunningTransferProvider"), ProviderLifetime::keptForRun,
    [](ProviderRef &) { return std::make_shared<MicRunningTransfer>(); }};

} // namespace tidewell
