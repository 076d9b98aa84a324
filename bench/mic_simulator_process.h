#pragma once

#include <QProcess>
#include <QString>

// The simulated microphone in a process of its own, so that the benchmark's CPU time is the
// client's alone and the line emulation's waits do not hold up the client's event loop.
class MicSimulatorProcess {
public:
    // Starts the simulator on socketPath and returns when it listens; lineRate holds both
    // directions to 230400 baud. Throws std::runtime_error otherwise.
    MicSimulatorProcess(const QString &socketPath, bool lineRate);
    ~MicSimulatorProcess();

    MicSimulatorProcess(const MicSimulatorProcess &) = delete;
    MicSimulatorProcess &operator=(const MicSimulatorProcess &) = delete;

    // What KS_SERIAL_PORTS must hold for the stand-in serial library to reach it.
    const QString &ports() const { return ports_; }

private:
    QProcess process_;
    QString ports_;
};
