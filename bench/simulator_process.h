#pragma once

#include <QProcess>
#include <QStringList>

// The simulated devices in a process of their own, so that the benchmark's CPU time is the
// client's alone.
class SimulatorProcess {
public:
    // Starts count devices from host firstHost of the loopback block, the last inBootloader of them in their
    // bootloader, and returns when all of them listen. Throws std::runtime_error otherwise.
    SimulatorProcess(int count, int firstHost, int inBootloader);
    ~SimulatorProcess();

    SimulatorProcess(const SimulatorProcess &) = delete;
    SimulatorProcess &operator=(const SimulatorProcess &) = delete;

private:
    QProcess process_;
};
