/*
 * Starts the simulator program with its three arguments and takes each line it prints as one
 * device ready; on destruction it kills the program and waits for it to end.
 */
#include "simulator_process.h"

#include <stdexcept>

namespace {
constexpr int kStartTimeoutMs = 30'000;
}

SimulatorProcess::SimulatorProcess(int count, int firstHost, int inBootloader) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(DEVICE_SIM_PROGRAM),
                   {QStringLiteral("--count"), QString::number(count), QStringLiteral("--first-host"),
                    QString::number(firstHost), QStringLiteral("--in-bootloader"), QString::number(inBootloader)});
    int ready = 0;
    // The simulator prints one line per device once every device listens.
    while (ready < count) {
        // Each wait allows up to 30 seconds for new output, so the whole start can take longer
        // while lines keep coming.
        if (!process_.canReadLine() && !process_.waitForReadyRead(kStartTimeoutMs)) {
            throw std::runtime_error("the simulated devices did not start (run as root)");
        }
        while (process_.canReadLine()) {
            process_.readLine();
            ++ready;
        }
    }
}

SimulatorProcess::~SimulatorProcess() {
    process_.kill();
    process_.waitForFinished();
}
