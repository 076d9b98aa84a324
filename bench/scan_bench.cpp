// Sweeps simulated devices and prints how long the scanner takes, or sweeps a range that the
// user names and prints what it finds.
#include "bench_exit.h"
#include "cpu_time.h"
#include "simulator_process.h"

#include "ks_firmware_loader/src/async/completer.h"
#include "ks_firmware_loader/src/scanner/ipgen.h"
#include "ks_firmware_loader/src/scanner/ks_device_scanner.h"
#include "tools/device_sim/src/loopback_block.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <exception>

namespace {

// sweep creates a scanner and starts a scan job on the given addresses. It keeps the devices and
// the latest progress event from the job's stream and returns when the stream closes, with wall
// and CPU time measured from after the scanner exists. Each simulated case holds a
// SimulatorProcess for its whole body and sweeps hosts 1 to 254 of the loopback block. run chooses
// between those cases and a range the user names.
constexpr double kSilentProbeSeconds = 6.0;
constexpr int kProbesAtOnce = 100;
constexpr int kSilentRuns = 5;
constexpr double kSilentRatioTarget = 1.05;

struct SweepResult {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    QList<ks::KSDevicePtr> devices;
    // Only the last progress event received is kept; namedRange prints its counts.
    ks::ScannerProgress progress;
};

QCoro::Task<SweepResult> sweep(QList<QHostAddress> addresses) {
    SweepResult result;
    // Completed by the close handler, the third argument to listen; no error handler is passed.
    ks::Completer<> closed;
    auto scanner = co_await ks::KSDeviceScanner::create(ks::Logger::silent());
    QElapsedTimer wall;
    wall.start();
    // Both clocks start after the scanner has been created, so its creation is left out of the
    // times.
    const double cpuAtStart = cpuSeconds();
    ks::ScanJob job = scanner->scan(std::move(addresses));
    const ks::Subscription subscription = job.events().listen(
        [&](const ks::ScannerEvent &event) {
            if (const auto *progress = std::get_if<ks::ScannerProgress>(&event)) {
                result.progress = *progress;
            } else {
                result.devices.append(std::get<ks::KSDevicePtr>(event));
            }
        },
        {}, [&] { closed.complete(); });
    job.start();
    co_await closed;
    result.wallSeconds = double(wall.nsecsElapsed()) / 1e9;
    result.cpuSeconds = cpuSeconds() - cpuAtStart;
    co_return result;
}

QList<QHostAddress> simulatedRange() {
    return ks::IPGenerator(sim::blockAddress(1).toString(), sim::blockAddress(254).toString()).ipList();
}

QCoro::Task<> everyAddressAnswers() {
    // 254 devices from host 1, none in their bootloader, so every address of the range answers.
    const SimulatorProcess devices(254, 1, 0);
    const SweepResult result = co_await sweep(simulatedRange());
    std::printf("(a) 254 addresses, 254 answering: wall %.3f s (target < 1 s), cpu %.3f s, found %lld\n",
                result.wallSeconds, result.cpuSeconds, static_cast<long long>(result.devices.size()));
}

// A silent /24 costs its bursts of silent probes; each run is printed, since one slow change-over
// between bursts shows in a single run only.
QCoro::Task<> mostlySilent() {
    const int answering = 20;
    const int inBootloader = 5;
    // 25 devices on hosts 1 to 25, with hosts 21 to 25 in their bootloader; hosts 26 to 254 stay
    // silent.
    const SimulatorProcess devices(answering + inBootloader, 1, inBootloader);
    const int silent = 254 - answering - inBootloader;
    // Silent addresses are taken in bursts of kProbesAtOnce, each costing kSilentProbeSeconds. The
    // 229 silent addresses give ceil(2.29) = 3 bursts, so 18 s.
    const double lowerBound = kSilentProbeSeconds * std::ceil(double(silent) / kProbesAtOnce);
    int withinTarget = 0;
    for (int run = 1; run <= kSilentRuns; ++run) {
        const SweepResult result = co_await sweep(simulatedRange());
        // A sweep of 18.5 s gives 18.5 / 18 ≈ 1.028, within the 1.05 target.
        const double ratio = result.wallSeconds / lowerBound;
        withinTarget += ratio <= kSilentRatioTarget ? 1 : 0;
        std::printf("(b) run %d: 254 addresses, %d answering, %d in bootloader, %d silent: wall %.3f s, lower bound "
                    "%.0f s, ratio %.3f (target <= %.2f), cpu %.3f s, found %lld\n",
                    run, answering, inBootloader, silent, result.wallSeconds, lowerBound, ratio, kSilentRatioTarget,
                    result.cpuSeconds, static_cast<long long>(result.devices.size()));
    }
    // MISSED is printed, but nothing fails on a miss.
    std::printf("(b) %d of %d runs within %.2f of the lower bound%s\n", withinTarget, kSilentRuns, kSilentRatioTarget,
                withinTarget == kSilentRuns ? "" : "  MISSED");
}

QCoro::Task<> namedRange(QString start, QString end) {
    QList<QHostAddress> addresses = ks::IPGenerator(start, end).ipList();
    const SweepResult result = co_await sweep(std::move(addresses));
    for (const auto &device : result.devices) {
        std::printf("%s\n", qPrintable(device->toString()));
    }
    std::printf("progress: total %d, sent %d, done %d; wall %.3f s\n", result.progress.total, result.progress.sent,
                result.progress.done, result.wallSeconds);
}

QCoro::Task<> run(QStringList range) {
    // main lets through only an empty range or one of two elements.
    if (range.isEmpty()) {
        co_await everyAddressAnswers();
        co_await mostlySilent();
    } else {
        co_await namedRange(range.at(0), range.at(1));
    }
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Without arguments: sweeps simulated devices (needs root for their web servers on port 80) and prints\n"
        "the scanner's wall and CPU time. With START END: sweeps that range and prints every device found.");
    parser.addHelpOption();
    parser.addPositionalArgument("start", "First address of a range to sweep instead.", "[START END]");
    parser.process(app);
    const QStringList range = parser.positionalArguments();
    // Zero or two positional arguments are accepted; any other count shows the help and exits with
    // status 1.
    if (!range.isEmpty() && range.size() != 2) {
        parser.showHelp(1);
    }
    QTimer::singleShot(0, [range] { exitWhenDone(run(range), "scan_bench"); });
    return app.exec();
}
