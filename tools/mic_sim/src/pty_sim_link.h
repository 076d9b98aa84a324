#pragma once

#include "tools/mic_sim/src/sim_link.h"

#include <QSocketNotifier>

#include <memory>

namespace micsim {

// A pseudo-terminal whose slave side the stand-in serial library opens. It counts as connected
// from the start; unplugging hangs it up, and replug() makes a new one under a new path.
class PtySimLink : public SimLink {
public:
    // Throws std::runtime_error when no pseudo-terminal can be had.
    PtySimLink();
    ~PtySimLink() override;

    QString path() const override { return path_; }
    bool isConnected() const override { return masterFd_ >= 0; }
    void write(const QByteArray &bytes) override;
    void unplug() override;
    int duplicateWriteEnd() const override;
    void replug();

private:
    void readMaster();

    QString path_;
    int masterFd_ = -1;
    // Held open so that the terminal does not hang up while no client has the slave open.
    int slaveHoldFd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace micsim
