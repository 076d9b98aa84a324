#pragma once

#include "ks_tidewell_app/src/features/mic_update/data/mic_product_names.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"

#include "ks_firmware_loader/src/mic/mic_ctrl.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

namespace tidewell {

class ProviderContainer;

// How a scan lists the ports and how long each probe's commands wait.
struct MicScanOptions {
    // The port names, handed back to the event loop; by default the serial library's list, taken
    // on a worker.
    std::function<QCoro::Task<QStringList>()> listPorts;
    std::chrono::milliseconds replyTimeout = ks::MicCtrl::kReplyTimeout;
};

// Finds the microphones on the computer's serial ports.
class MicScanService : public std::enable_shared_from_this<MicScanService> {
public:
    MicScanService(ProviderContainer &container, std::shared_ptr<const MicProductNames> productNames,
                   MicScanOptions options = {});

    // Empties the found list, probes every port at once and lists each microphone as its probe
    // finds it. A port that cannot be opened or does not answer is skipped; any other probe
    // failure fails the scan once every probe has ended, the finds staying listed. A listing that
    // fails fails the scan.
    QCoro::Task<> scan();

private:
    QCoro::Task<> probe(QString port) const;
    QCoro::Task<> identify(ks::MicTarget &target, const QString &port) const;
    ks::Logger &logger() const;

    ProviderContainer &container_;
    std::shared_ptr<const MicProductNames> productNames_;
    MicScanOptions options_;
};

// Made anew when first read, with the product map's names; released when nothing holds it.
extern const Provider<MicScanService> micScanServiceProvider;

} // namespace tidewell
