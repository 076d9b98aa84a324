// Updates a simulated microphone over an emulated 230400 baud line and prints how close the
// transfer comes to the line's ceiling for the frames it sends, and how fast it runs without
// the line, the longest event-loop block of a disconnect followed by a reconnect, and what the
// service console shown beside a transfer costs it; or updates a microphone on a port that the
// user names and prints every event.
#include "bench_exit.h"
#include "bench_logger.h"
#include "console_window.h"
#include "cpu_time.h"
#include "event_loop_stall_meter.h"
#include "mic_simulator_process.h"

#include "ks_firmware_loader/src/async/error_text.h"
#include "ks_firmware_loader/src/mic/ledc.h"
#include "ks_firmware_loader/src/mic/mic_ctrl.h"
#include "ks_firmware_loader/src/mic/mic_loader.h"

#include "tools/device_sim/src/cua_builder.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQuickStyle>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// Two modes share transfer, which runs a MicLoader job on a given MicTarget and times its block
// phase by wall clock and CPU time. The simulated mode builds one seeded firmware archive and
// derives the line's payload ceiling from LEDC-packed frame sizes. It then runs the paced
// transfer, the unpaced one, the reconnect stalls and the paced transfer with the console, one
// after another. transferToSimulator and longestReconnectStallMs each start their own simulator
// and set KS_SERIAL_PORTS to its ports before opening kPortName. The named mode opens the user's
// port and prints events as they arrive.
constexpr int kFirmwareBytes = 256 * 1024;
constexpr int kLineBaud = 230400;
// Each byte takes ten bit times on the line, so 230400 baud carries 23040 bytes per second, the
// rate from which simulated() computes the ceiling.
constexpr int kBitsPerByte = 10;
constexpr quint16 kDeviceType = 0x2b01;
const QString kPortName = QStringLiteral("ttyMIC0");
constexpr int kReconnectRounds = 5;
// This target and kConsoleCostTargetPercent are only printed beside the results; no code here
// compares a result with them.
constexpr double kStallTargetMs = 50;
constexpr double kConsoleCostTargetPercent = 5;

// Forwards to the overload of benchLogger that takes a name, so each loader and controller in this
// program logs under one name.
ks::Logger &benchLogger() { return benchLogger(QStringLiteral("mic_update_bench")); }

// The fixed seed gives the same 256 KiB on each run, so the line-byte count and every transfer see
// identical content; Qt::Uninitialized is enough because the loop writes every byte, each from 0
// to 255.
QByteArray randomFirmware() {
    QByteArray firmware(kFirmwareBytes, Qt::Uninitialized);
    QRandomGenerator random(42);
    for (char &byte : firmware) {
        byte = static_cast<char>(random.bounded(256));
    }
    return firmware;
}

// The bytes the line carries for the blocks: each data frame out and its confirmation back.
qint64 lineBytesOfBlocks(const QByteArray &firmware) {
    qint64 bytes = 0;
    for (qsizetype seq = 0; seq * ks::MicLoader::kBlockSize < firmware.size(); ++seq) {
        const QByteArray block = firmware.mid(seq * ks::MicLoader::kBlockSize, ks::MicLoader::kBlockSize);
        const ks::MicDataFrame data(ks::MicCmd::fileDownloadDataInd, {qint64(seq), qint64(block.size()), block});
        const ks::MicDataFrame confirmation(ks::MicCmd::fileDownloadDataCfm, {qint64(0), qint64(seq)});
        // Sums the LEDC-packed sizes rather than the raw frames, so whatever LEDC adds to a frame
        // counts against the line.
        bytes += ks::LEDC::pack(data.toBytes()).size() + ks::LEDC::pack(confirmation.toBytes()).size();
    }
    return bytes;
}

// totalSeconds spans the whole job from before the loader is created; error stays empty unless the
// stream or the job reported one.
struct Transfer {
    double blockSeconds = 0;
    double blockCpuSeconds = 0;
    double totalSeconds = 0;
    QString error;
};

// The block phase runs from the "downloading" step to the last progress event.
QCoro::Task<Transfer> transfer(std::shared_ptr<ks::MicTarget> target, std::shared_ptr<const ks::CuaArchive> archive,
                               bool printEvents) {
    Transfer result;
    QElapsedTimer clock;
    clock.start();
    // Empty until the first downloading status arrives; the !downloadingAt test keeps later
    // downloading statuses from moving the start.
    std::optional<qint64> downloadingAt;
    double cpuAtDownloading = 0;
    qint64 lastProgressAt = 0;
    double cpuAtLastProgress = 0;
    const ks::MicLoader loader(benchLogger(), std::move(archive));
    ks::MicUpdateJob job = loader.update(std::move(target));
    const ks::Subscription subscription = job.events().listen(
        [&](const ks::MicLoaderEvent &event) {
            if (printEvents) {
                std::printf("%s\n", qPrintable(ks::toString(event)));
            }
            // Each progress event overwrites the time and the CPU reading, so the last one marks
            // the end of the phase.
            if (std::holds_alternative<ks::UpdateProgress>(event)) {
                lastProgressAt = clock.nsecsElapsed();
                cpuAtLastProgress = cpuSeconds();
            } else if (!downloadingAt && std::get<ks::UpdateStatus>(event).state() ==
                                             ks::UpdateStep(ks::MicrophoneUpdateStep::downloading)) {
                downloadingAt = clock.nsecsElapsed();
                cpuAtDownloading = cpuSeconds();
            }
        },
        [&](const std::exception_ptr &error) { result.error = ks::errorText(error); });
    job.start();
    try {
        co_await job.finished();
    } catch (...) {
        result.error = ks::errorText(std::current_exception());
    }
    result.totalSeconds = double(clock.nsecsElapsed()) / 1e9;
    // Without a downloading status, the phase counts from the clock's start.
    result.blockSeconds = double(lastProgressAt - downloadingAt.value_or(0)) / 1e9;
    result.blockCpuSeconds = cpuAtLastProgress - cpuAtDownloading;
    co_return result;
}

// withConsole: the service console shows everything the microphone sends while it runs.
QCoro::Task<Transfer> transferToSimulator(bool lineRate, std::shared_ptr<const ks::CuaArchive> archive,
                                          bool withConsole = false) {
    const QTemporaryDir socketDir;
    const MicSimulatorProcess simulator(socketDir.filePath(QStringLiteral("mic.sock")), lineRate);
    qputenv("KS_SERIAL_PORTS", simulator.ports().toLocal8Bit());
    auto target = std::make_shared<ks::MicTarget>(kPortName);
    std::optional<ConsoleWindow> console;
    if (withConsole) {
        console.emplace(target);
    }
    ks::MicCtrl ctrl(*target, benchLogger());
    co_await ctrl.setHibernation(false);
    const Transfer result = co_await transfer(target, std::move(archive), false);
    console.reset();
    target->close();
    co_return result;
}

// What the console costs a transfer: the time per block with it against the same run without.
void printConsoleCost(const char *label, const Transfer &without, const Transfer &with, qint64 blocks) {
    // Milliseconds per block; for example, 12.5 s over 1000 blocks gives 12.5 ms.
    const double withoutMs = without.blockSeconds / double(blocks) * 1e3;
    const double withMs = with.blockSeconds / double(blocks) * 1e3;
    // The percentage is (with / without − 1) × 100, so 12.875 ms against 12.5 ms prints +3.0 %. A
    // failure of the run with the console is appended; a failure of the run without it is not.
    std::printf("%s with the service console shown: %.3f ms per block against %.3f ms without (%+.1f %%, target "
                "within %.0f %%), client cpu %.1f us per block against %.1f us%s\n",
                label, withMs, withoutMs, (withMs / withoutMs - 1) * 100, kConsoleCostTargetPercent,
                with.blockCpuSeconds / double(blocks) * 1e6, without.blockCpuSeconds / double(blocks) * 1e6,
                with.error.isEmpty() ? "" : qPrintable(QStringLiteral(", FAILED: ") + with.error));
}

// As the connection service does: watchdog on and close, then open again, wake the microphone
// and switch the watchdog off. The reopen either awaits the old port's release or, as a
// synchronous open does, blocks until the old read worker has let go.
QCoro::Task<double> longestReconnectStallMs(bool awaitRelease) {
    const QTemporaryDir socketDir;
    const MicSimulatorProcess simulator(socketDir.filePath(QStringLiteral("mic.sock")), true);
    qputenv("KS_SERIAL_PORTS", simulator.ports().toLocal8Bit());
    std::shared_ptr<ks::MicTarget> target = co_await ks::MicTarget::open(kPortName);
    ks::MicCtrl connecting(*target, benchLogger());
    co_await connecting.setHibernation(false);
    double longest = 0;
    for (int round = 0; round < kReconnectRounds; ++round) {
        // A fresh meter each round, started before the disconnect and stopped after the wake-up,
        // so each figure covers one disconnect and reconnect.
        EventLoopStallMeter stalls;
        stalls.start();
        ks::MicCtrl disconnecting(*target, benchLogger());
        co_await disconnecting.setHibernation(true);
        target->close();
        if (awaitRelease) {
            target = co_await ks::MicTarget::open(kPortName);
        } else {
            // Constructed in place with no await, so the measured stall includes whatever the
            // constructor blocks for.
            target = std::make_shared<ks::MicTarget>(kPortName);
        }
        ks::MicCtrl ctrl(*target, benchLogger());
        co_await ctrl.ping();
        co_await ctrl.setHibernation(false);
        stalls.stop();
        longest = std::max(longest, stalls.longestMs());
    }
    target->close();
    co_return longest;
}

QCoro::Task<> reconnects() {
    // The two measurements run one after the other, each with its own simulator. The awaited
    // reopen is the one printed against kStallTargetMs.
    const double awaited = co_await longestReconnectStallMs(true);
    const double blocking = co_await longestReconnectStallMs(false);
    std::printf("(c) disconnect + reconnect at %d baud, %d rounds: longest event-loop block %.1f ms (target < %.0f ms); "
                "with a synchronous reopen %.1f ms\n",
                kLineBaud, kReconnectRounds, awaited, kStallTargetMs, blocking);
}

QCoro::Task<> simulated() {
    const QByteArray firmware = randomFirmware();
    const auto archive = std::make_shared<const ks::CuaArchive>(
        sim::CuaBuilder().info(kDeviceType).entry(QStringLiteral("mic.cyacd"), firmware).build());
    const qint64 lineBytes = lineBytesOfBlocks(firmware);
    const qint64 blocks = (firmware.size() + ks::MicLoader::kBlockSize - 1) / ks::MicLoader::kBlockSize;
    const double lineBytesPerSecond = double(kLineBaud) / kBitsPerByte;
    // The ceiling is the payload rate if the line carried these frames back to back. For example,
    // 300,000 line bytes at 23,040 bytes per second take 13.02 s, and 262,144 payload bytes over
    // 13.02 s give about 20,133 B/s.
    const double ceiling = double(firmware.size()) / (double(lineBytes) / lineBytesPerSecond);

    const Transfer paced = co_await transferToSimulator(true, archive);
    // Divided by the block phase rather than totalSeconds, so steps before the first downloading
    // status do not lower the rate.
    const double pacedRate = double(firmware.size()) / paced.blockSeconds;
    std::printf("(a) 256 KiB at %d baud, %lld blocks, %.1f bytes on the line per block (out and back): payload "
                "%.0f B/s, ceiling %.0f B/s (%.4f of %.0f B/s), ratio %.3f (target >= 0.95), whole update %.2f s%s\n",
                kLineBaud, static_cast<long long>(blocks), double(lineBytes) / double(blocks), pacedRate, ceiling,
                ceiling / lineBytesPerSecond, lineBytesPerSecond, pacedRate / ceiling, paced.totalSeconds,
                paced.error.isEmpty() ? "" : qPrintable(QStringLiteral(", FAILED: ") + paced.error));

    const Transfer unpaced = co_await transferToSimulator(false, archive);
    std::printf("(b) without the emulated line: payload %.0f B/s, %.1f us per block, client cpu %.1f us per block, "
                "whole update %.2f s%s\n",
                double(firmware.size()) / unpaced.blockSeconds, unpaced.blockSeconds / double(blocks) * 1e6,
                unpaced.blockCpuSeconds / double(blocks) * 1e6, unpaced.totalSeconds,
                unpaced.error.isEmpty() ? "" : qPrintable(QStringLiteral(", FAILED: ") + unpaced.error));
    co_await reconnects();

    // Differs from run (a) only in the console, so the two are compared.
    const Transfer pacedWithConsole = co_await transferToSimulator(true, archive, true);
    printConsoleCost("(d) as (a)", paced, pacedWithConsole, blocks);
}

QCoro::Task<> named(QString port, QString cuaPath) {
    const auto archive = std::make_shared<const ks::CuaArchive>(ks::CuaArchive::fromFile(cuaPath));
    std::printf("%s\n", qPrintable(archive->info().toString()));
    auto target = std::make_shared<ks::MicTarget>(port);
    ks::MicCtrl ctrl(*target, benchLogger());
    // As the application does while a microphone is connected.
    co_await ctrl.setHibernation(false);
    const Transfer result = co_await transfer(target, archive, true);
    if (!result.error.isEmpty()) {
        std::printf("error: %s\n", qPrintable(result.error));
    }
    std::printf("whole update %.2f s\n", result.totalSeconds);
    // Puts the microphone back into hibernation before closing, as the disconnect in
    // longestReconnectStallMs does.
    co_await ctrl.setHibernation(true);
    target->close();
}

} // namespace

int main(int argc, char **argv) {
    // The offscreen platform lets the QGuiApplication and the console window run without a
    // display, unless the caller already chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    ks::Logger::setHierarchicalLoggingEnabled(true);
    // As the application shows the console.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Without options: updates a simulated microphone with 256 KiB at an emulated 230400 baud and without it,\n"
        "and prints the payload rates, the longest event-loop block of a disconnect and reconnect and the service console's\n"
        "cost to a transfer. With --port and --cua: updates the microphone on that port through the\n"
        "serial library that LIBSERIALPORT_PATH names (or the real one) and prints every event.");
    parser.addHelpOption();
    parser.addOption({"port", "Serial port of the microphone to update.", "name"});
    parser.addOption({"cua", "Firmware archive for --port.", "file"});
    parser.process(app);
    const QString port = parser.value("port");
    const QString cuaPath = parser.value("cua");
    // --port and --cua go together; one without the other shows the help and exits with status 1.
    if (port.isEmpty() != cuaPath.isEmpty()) {
        parser.showHelp(1);
    }
    if (port.isEmpty()) {
        // Only the simulated mode sets LIBSERIALPORT_PATH; with --port, the environment's own
        // value decides which serial library is used.
        qputenv("LIBSERIALPORT_PATH", SERIAL_STANDIN_LIBRARY);
    }
    QTimer::singleShot(0, [=] {
        exitWhenDone(port.isEmpty() ? simulated() : named(port, cuaPath), "mic_update_bench");
    });
    return app.exec();
}
