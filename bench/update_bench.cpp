// Updates simulated devices and prints how close the loader comes to the floor that its frame
// pacing sets, or updates devices that the user names and prints every event.
#include "bench_exit.h"
#include "bench_logger.h"
#include "cpu_time.h"
#include "simulator_process.h"

#include "ks_firmware_loader/src/async/completer.h"
#include "ks_firmware_loader/src/firmware/cua_archive.h"
#include "ks_firmware_loader/src/bootloader/mcfwu.h"
#include "ks_firmware_loader/src/cnap/cnap_socket.h"
#include "ks_firmware_loader/src/firmware/microchip_loader.h"
#include "ks_firmware_loader/src/models/update_status.h"
#include "tools/device_sim/src/loopback_block.h"

#include "tools/device_sim/src/cua_builder.h"
#include "tools/device_sim/src/firmware_image_builder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <exception>

namespace {

constexpr quint16 kDeviceType = 0x1a2b;
constexpr int kFirmwareBytes = 1 << 20;
constexpr int kLoaders = 15;
// The answer time is averaged over this many frames, so one slow answer barely moves it.
constexpr int kProbeFrames = 300;
// Added to each frame's answer time to make the floor in simulated(). The probe in
// frameAnswerSeconds sends its frames back to back without this pause.
constexpr double kFramePauseSeconds = 0.001;

ks::Logger &benchLogger() { return benchLogger(QStringLiteral("update_bench")); }

QString address(int host) { return sim::blockAddress(host).toString(); }

std::shared_ptr<const ks::CuaArchive> megabyteArchive() {
    // The number of whole records that fit in one MiB less ten bytes, rounded down, so the image
    // is built from whole records only.
    const int records = (kFirmwareBytes - 10) / ks::MCFWU::kRecordSize;
    const QByteArray firmware = sim::FirmwareImageBuilder().records(records).build();
    return std::make_shared<const ks::CuaArchive>(
        sim::CuaBuilder().info(kDeviceType).entry(QStringLiteral("fw.bin"), firmware).build());
}

int framesOf(const ks::CuaArchive &archive) {
    // Only the archive's first firmware file is counted; its byte size divided by the record size
    // gives its whole records.
    const auto records = archive.fwFiles().first().second.size() / ks::MCFWU::kRecordSize;
    // Rounds up, because a last part-filled frame is still sent: 10 records at 4 per frame give
    // (10 + 3) / 4 = 3 frames.
    return static_cast<int>((records + ks::MCFWU::kRecordsPerFrame - 1) / ks::MCFWU::kRecordsPerFrame);
}

// The simulator's answer time for one full PROGRAM_FLASH frame, without the loader's pause.
QCoro::Task<double> frameAnswerSeconds(QString host) {
    auto socket = co_await ks::CNAPSocket::connect(QHostAddress(host));
    ks::MCFWU bootloader(*socket);
    const std::function<void(int)> noRetryCallback;
    const ks::BootInfo info = co_await bootloader.readBootInfo(1, noRetryCallback);
    const quint16 sid = *info.header.sid;
    // Erases once before the clock starts, so the erase time stays out of the per-frame average.
    co_await bootloader.eraseFlash(sid);
    // Every probe frame is the same: six fixed bytes followed by 480 filler bytes.
    const QByteArray data = QByteArray::fromHex("ffffffffe001") + QByteArray(480, '\x5a');
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kProbeFrames; ++i) {
        co_await bootloader.programFlash(sid, data);
    }
    // The mean seconds per frame: a total of 0.15 s over 300 frames gives 0.5 ms.
    const double seconds = double(clock.nsecsElapsed()) / 1e9 / kProbeFrames;
    // The reset comes after the time is computed, so it is not part of the average.
    co_await bootloader.resetRun(sid);
    co_return seconds;
}

// The results of one updateAll call; failures holds the text of each failure or connection-timeout
// status.
struct UpdateTiming {
    double totalSeconds = 0;
    double programmingSeconds = 0;
    double programmingCpuSeconds = 0;
    QStringList failures;
};

// Runs the loaders to the end; the programming phase runs from the first "uploading" to the
// last progress event of any target, its CPU time from the first "uploading" to the last
// target's final progress event.
QCoro::Task<UpdateTiming> updateAll(std::shared_ptr<const ks::CuaArchive> archive, QList<QStringList> targetsPerLoader,
                                    QString accessValue, bool printEvents) {
    UpdateTiming timing;
    QElapsedTimer clock;
    clock.start();
    // Empty until the first "uploading" status from any loader arrives; only that first one is
    // kept.
    std::optional<qint64> uploadingAt;
    std::optional<double> cpuAtUploading;
    qint64 lastProgressAt = 0;
    // Set at each progress event that reaches 100 percent, so once all loaders have ended it holds
    // the CPU time of the last target to finish.
    double cpuAtLastProgress = 0;
    std::vector<ks::UpdateJob> jobs;
    QList<ks::Completer<>> ends;
    std::vector<ks::Subscription> subscriptions;
    // One loader and one job per target list. Every job is made and subscribed before any job
    // starts, so the listeners are in place before the first event.
    for (const QStringList &targets : targetsPerLoader) {
        const ks::MicrochipLoader loader(benchLogger(), archive, accessValue);
        ks::Completer<> end;
        jobs.push_back(loader.update(targets));
        subscriptions.push_back(jobs.back().events().listen(
            [&](const ks::LoaderEvent &event) {
                if (printEvents) {
                    std::printf("%s\n", qPrintable(ks::toString(event)));
                }
                const auto *status = std::get_if<ks::UpdateStatus>(&event);
                // Later "uploading" statuses fall through to the progress branch, which ignores
                // them because they are not progress events.
                if (status && status->state() == ks::UpdateStep(ks::MicrochipUpdateStep::uploading) && !uploadingAt) {
                    uploadingAt = clock.nsecsElapsed();
                    cpuAtUploading = cpuSeconds();
                } else if (status && status->state() != ks::UpdateStep(ks::MicrochipUpdateStep::running) &&
                           (status->state() == ks::UpdateStep(ks::MicrochipUpdateStep::failure) ||
                            status->state() == ks::UpdateStep(ks::MicrochipUpdateStep::connectionTimeout))) {
                    // A failure does not stop the other loaders; it is only recorded, and printed
                    // with the results.
                    timing.failures.append(ks::toString(event));
                } else if (const auto *progress = std::get_if<ks::MicrochipUpdateProgress>(&event)) {
                    lastProgressAt = clock.nsecsElapsed();
                    // The CPU clock is read only where a target's programming ends, so the bench
                    // does not add a system call to every frame it measures.
                    if (progress->percent() >= 100.0) {
                        cpuAtLastProgress = cpuSeconds();
                    }
                }
            },
            {}, [end]() mutable { end.complete(); }));
        ends.append(end);
    }
    for (auto &job : jobs) {
        job.start();
    }
    // Awaiting in list order is enough: the loop finishes only when every end has completed,
    // whatever order they complete in.
    for (auto &end : ends) {
        co_await end;
    }
    timing.totalSeconds = double(clock.nsecsElapsed()) / 1e9;
    // If no "uploading" status arrived, the phase is measured from the clock's start.
    timing.programmingSeconds = double(lastProgressAt - uploadingAt.value_or(0)) / 1e9;
    timing.programmingCpuSeconds = cpuAtLastProgress - cpuAtUploading.value_or(0);
    co_return timing;
}

QCoro::Task<> simulated() {
    const auto archive = megabyteArchive();
    const int frames = framesOf(*archive);
    const QString accessValue = QStringLiteral("mirtavo");

    const SimulatorProcess one(1, 1, 1);
    const QString host = address(1);
    const double answer = co_await frameAnswerSeconds(host);
    // The least time the programming can take, since each frame costs its pause plus the device's
    // answer: 2000 frames at 1 ms + 0.5 ms make 3 s.
    const double floor = frames * (kFramePauseSeconds + answer);
    QList<QStringList> single{{address(1)}};
    // Handles any pending events before the timed update starts.
    QCoreApplication::processEvents();
    const UpdateTiming alone = co_await updateAll(archive, single, accessValue, false);
    std::printf("(a) 1 device, 1 MiB, %d frames: programming %.3f s, floor %.3f s (1 ms pause + %.3f ms answer per "
                "frame), ratio %.3f (target <= 1.1), cpu %.1f us per frame, whole update %.3f s%s\n",
                frames, alone.programmingSeconds, floor, answer * 1e3, alone.programmingSeconds / floor,
                alone.programmingCpuSeconds / frames * 1e6, alone.totalSeconds,
                alone.failures.isEmpty() ? "" : qPrintable(QStringLiteral(", FAILED: ") + alone.failures.join(u' ')));

    const SimulatorProcess fifteen(kLoaders, 20, 0);
    QList<QStringList> perLoader;
    for (int i = 0; i < kLoaders; ++i) {
        // Each loader gets its own single device, at hosts 20 through 20 + kLoaders - 1.
        perLoader.append({address(20 + i)});
    }
    const UpdateTiming together = co_await updateAll(archive, perLoader, accessValue, false);
    // In (b), CPU time per frame is divided by the frames of all loaders together.
    const double framesSent = double(frames) * kLoaders;
    std::printf("(b) %d loaders on %d devices at once: whole update %.3f s, single device %.3f s, ratio %.3f "
                "(target <= 1.2), programming %.3f s, cpu %.1f us per frame (target <= 25)%s\n",
                kLoaders, kLoaders, together.totalSeconds, alone.totalSeconds,
                together.totalSeconds / alone.totalSeconds, together.programmingSeconds, together.programmingCpuSeconds / framesSent * 1e6,
                together.failures.isEmpty() ? ""
                                            : qPrintable(QStringLiteral(", FAILED: ") + together.failures.join(u' ')));
}

QCoro::Task<> named(QStringList targets, QString cuaPath, QString accessValue) {
    const auto archive = std::make_shared<const ks::CuaArchive>(ks::CuaArchive::fromFile(cuaPath));
    std::printf("%s\n", qPrintable(archive->info().toString()));
    QList<QStringList> oneLoader{targets};
    const UpdateTiming timing = co_await updateAll(archive, oneLoader, accessValue, true);
    std::printf("whole update %.3f s\n", timing.totalSeconds);
}

QCoro::Task<> run(QStringList targets, QString cuaPath, QString accessValue) {
    // Without --targets the simulated benchmark runs; otherwise the named devices are updated.
    if (targets.isEmpty()) {
        co_await simulated();
    } else {
        co_await named(std::move(targets), std::move(cuaPath), std::move(accessValue));
    }
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    ks::Logger::setHierarchicalLoggingEnabled(true);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Without options: updates simulated devices (needs root for their web servers on port 80) and prints the\n"
        "loader's timing. With --targets and --cua: updates those devices and prints every event.");
    parser.addHelpOption();
    parser.addOption({"targets", "Comma-separated device addresses to update.", "addresses"});
    parser.addOption({"cua", "Firmware archive for --targets.", "file"});
    parser.addOption({"access-value", "The devices' bootloader access value.", "value", "mirtavo"});
    parser.process(app);
    // Empty parts are dropped, so an empty or comma-only --targets selects the simulated run.
    const QStringList targets = parser.value("targets").split(u',', Qt::SkipEmptyParts);
    // Named targets need an archive; showHelp prints the help and exits with code 1.
    if (!targets.isEmpty() && !parser.isSet("cua")) {
        parser.showHelp(1);
    }
    const QString cuaPath = parser.value("cua");
    const QString accessValue = parser.value("access-value");
    // A zero timer defers the start, so run begins inside app.exec().
    QTimer::singleShot(0, [=] { exitWhenDone(run(targets, cuaPath, accessValue), "update_bench"); });
    return app.exec();
}
