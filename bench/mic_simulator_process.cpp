/*
 * Starts the simulator program as a child process with its error output forwarded, then blocks,
 * reading its standard output line by line, until it prints the ports line. The ports are kept for
 * ports(). The destructor kills the child and waits for it to finish.
 */
#include "mic_simulator_process.h"

#include <stdexcept>

namespace {

constexpr int kStartTimeoutMs = 30'000;
const QByteArray kPortsLine = QByteArrayLiteral("KS_SERIAL_PORTS=");

} // namespace

MicSimulatorProcess::MicSimulatorProcess(const QString &socketPath, bool lineRate) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Whole chunks are always asked for; line rate only when lineRate is set.
    QStringList arguments{QStringLiteral("--socket"), socketPath, QStringLiteral("--whole-chunks")};
    if (lineRate) {
        arguments.append(QStringLiteral("--line-rate"));
    }
    process_.start(QStringLiteral(MIC_SIM_PROGRAM), arguments);
    // The simulator prints the environment for the stand-in library once it listens.
    while (ports_.isEmpty()) {
        // Waits only when no complete line is buffered; each wait may take up to 30 s, and a child
        // that stays silent that long throws.
        if (!process_.canReadLine() && !process_.waitForReadyRead(kStartTimeoutMs)) {
            throw std::runtime_error("the simulated microphone did not start");
        }
        // Drains every buffered line, so the ports line is found among others, and a later
        // matching line replaces an earlier one.
        while (process_.canReadLine()) {
            const QByteArray line = process_.readLine().trimmed();
            if (line.startsWith(kPortsLine)) {
                // E.g. "KS_SERIAL_PORTS=ttyMIC0" leaves "ttyMIC0".
                ports_ = QString::fromLocal8Bit(line.mid(kPortsLine.size()));
            }
        }
    }
}

MicSimulatorProcess::~MicSimulatorProcess() {
    // kill is followed by a wait, so the child has finished before the QProcess member is
    // destroyed.
    process_.kill();
    process_.waitForFinished();
}
