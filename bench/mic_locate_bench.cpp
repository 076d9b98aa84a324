// The longest event-loop block of the application window while a Locate runs that is pressed
// the moment a scan shows its microphone, when the scan's read worker may still hold the port
// for the rest of its wait. The simulated microphone runs in a process of its own, so only the
// window's own work holds up its loop.
#include "bench_exit.h"
#include "bench_window.h"
#include "event_loop_stall_meter.h"
#include "mic_simulator_process.h"

#include "ks_tidewell_app/src/common_widgets/main_window_loader.h"
#include "ks_tidewell_app/src/features/database/data/object_box.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/cancellation.h"
#include "ks_firmware_loader/src/async/sleep.h"
#include "ks_firmware_loader/src/mic/serial_reader.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kRounds = 10;
constexpr int kMicrophonesTab = 1;
const QString kPort = QStringLiteral("ttyMIC0");
constexpr std::chrono::milliseconds kPoll{2};
constexpr std::chrono::seconds kStepLimit{30};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QQuickItem *shownItem(QQuickItem *item, const QString &objectName) {
    if (!item->isVisible()) {
        return nullptr;
    }
    if (item->objectName() == objectName) {
        return item;
    }
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = shownItem(child, objectName)) {
            return found;
        }
    }
    return nullptr;
}

QQuickItem *shownItem(QQuickWindow &window, const QString &objectName, QQuickItem *part = nullptr) {
    return shownItem(part != nullptr ? part : window.contentItem(), objectName);
}

QQuickItem *row(QQuickWindow &window) { return shownItem(window, QStringLiteral("micTableRow:") + kPort); }

QQuickItem *locateButton(QQuickWindow &window) {
    QQuickItem *found = row(window);
    return found == nullptr ? nullptr : shownItem(window, QStringLiteral("locateButton"), found);
}

void click(QQuickWindow &window, const QQuickItem &item) {
    const QPointF centre = item.mapToScene(QPointF(item.width() / 2, item.height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
}

// Polls the window, which the stall meter's own timer keeps looking at meanwhile.
QCoro::Task<> until(std::function<bool()> reached, const char *what) {
    QElapsedTimer clock;
    clock.start();
    while (!reached()) {
        if (clock.elapsed() > std::chrono::milliseconds(kStepLimit).count()) {
            throw std::runtime_error(std::string("never reached: ") + what);
        }
        co_await ks::sleepFor(kPoll, ks::CancelToken());
    }
}

// Scans with "Scan" and presses Locate as soon as the row offers it; the longest block from the
// press to the Locate's end.
QCoro::Task<double> scanAndLocate(QQuickWindow &window) {
    QQuickItem *scan = shownItem(window, QStringLiteral("ScanBtn"));
    if (scan == nullptr) {
        throw std::runtime_error("no Scan button");
    }
    click(window, *scan);
    std::function<bool()> offered = [&window] {
        const QQuickItem *locate = locateButton(window);
        return locate != nullptr && locate->isEnabled();
    };
    auto offering = until(std::move(offered), "the row's Locate");
    co_await std::move(offering);
    EventLoopStallMeter stalls;
    stalls.start();
    click(window, *locateButton(window));
    std::function<bool()> busy = [&window] {
        QQuickItem *found = row(window);
        return found != nullptr && shownItem(window, QStringLiteral("locateBusyIndicator"), found) != nullptr;
    };
    auto running = until(std::move(busy), "the Locate's spinner");
    co_await std::move(running);
    std::function<bool()> idle = [&window] { return locateButton(window) != nullptr; };
    auto ending = until(std::move(idle), "the Locate's end");
    co_await std::move(ending);
    stalls.stop();
    // The next scan starts from an idle window.
    std::function<bool()> scanOffered = [scan] { return scan->isEnabled(); };
    auto settling = until(std::move(scanOffered), "Scan enabled again");
    co_await std::move(settling);
    co_return stalls.longestMs();
}

QCoro::Task<> run() {
    const QTemporaryDir home;
    if (!home.isValid()) {
        throw std::runtime_error("no temporary folder");
    }
    const MicSimulatorProcess simulator(home.filePath(QStringLiteral("mic.sock")), false);
    qputenv("KS_SERIAL_PORTS", simulator.ports().toLocal8Bit());
    auto opening = openStoreIn(home);
    co_await std::move(opening);
    {
        tidewell::ProviderContainer container;
        QQmlApplicationEngine engine;
        QQuickWindow *window = tidewell::loadMainWindow(engine, container);
        if (window == nullptr || !QTest::qWaitForWindowExposed(window)) {
            throw std::runtime_error("the window did not load or was not exposed");
        }
        auto *tabBar = window->findChild<QQuickItem *>(QStringLiteral("homeTabBar"));
        if (tabBar == nullptr) {
            throw std::runtime_error("no tab bar");
        }
        tabBar->setProperty("currentIndex", kMicrophonesTab);
        auto drawing = nextFrame(*window);
        co_await std::move(drawing);
        std::printf("Locate pressed as soon as a scan shows the microphone, %d rounds; a blocking open would hold the "
                    "window for the rest of the scan's read worker's wait, up to %lld ms\n",
                    kRounds, static_cast<long long>(ks::SerialReader::kWaitLimit.count()));
        std::vector<double> blocks;
        for (int round = 0; round < kRounds; ++round) {
            auto locating = scanAndLocate(*window);
            blocks.push_back(co_await std::move(locating));
            std::printf("  round %2d: longest event-loop block %6.1f ms\n", round + 1, blocks.back());
        }
        std::printf("longest event-loop block: median %.1f ms, max %.1f ms\n", median(blocks),
                    *std::max_element(blocks.begin(), blocks.end()));
    }
    tidewell::setObjectbox(nullptr);
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", OFFSCREEN_PLATFORM);
    }
    qputenv("LIBSERIALPORT_PATH", SERIAL_STANDIN_LIBRARY);
    QGuiApplication app(argc, argv);
    // The window's state holders give their loggers levels when first read, as in the application.
    ks::Logger::setHierarchicalLoggingEnabled(true);
    // The style is fixed as soon as the first window has loaded.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QCoreApplication::setOrganizationName(QStringLiteral("KestrinBench"));
    QCoreApplication::setApplicationName(QStringLiteral("MicLocateBench"));
    QTimer::singleShot(0, [] { exitWhenDone(run(), "mic_locate_bench"); });
    return app.exec();
}
