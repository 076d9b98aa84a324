// The longest event-loop block while 254 answering simulated devices are swept into the device
// table shown in the application window, against the same sweep with the window on its
// Microphones tab, where the Network Devices tab and its table are not built. Rounds alternate
// between the two; each starts with no device of the school listed or stored.
#include "bench_exit.h"
#include "bench_window.h"
#include "event_loop_stall_meter.h"
#include "simulator_process.h"

#include "ks_tidewell_app/src/common_widgets/main_window_loader.h"
#include "ks_tidewell_app/src/features/database/data/object_box.h"
#include "ks_tidewell_app/src/features/device_list/application/device_list.h"
#include "ks_tidewell_app/src/features/discovery/data/ks_device_repository.h"
#include "ks_tidewell_app/src/utils/ipv4_extensions.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/completer.h"
#include "ks_firmware_loader/src/cnap/udp_socket.h"
#include "ks_firmware_loader/src/scanner/ipgen.h"
#include "tools/device_sim/src/loopback_block.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kDevices = 254;
constexpr int kRoundsEach = 5;
constexpr int kNetworkDevicesTab = 0;
constexpr int kMicrophonesTab = 1;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double longest(const std::vector<double> &values) { return *std::max_element(values.begin(), values.end()); }

QCoro::Task<qint64> storeSchool() {
    auto record = std::make_shared<tidewell::SchoolDB>();
    record->name = QStringLiteral("Bench school");
    record->startIP = tidewell::InternetAddressExtension::toInt(sim::blockAddress(1));
    record->endIP = tidewell::InternetAddressExtension::toInt(sim::blockAddress(kDevices));
    auto putting = tidewell::objectbox()->schoolBox.put(record);
    co_return co_await std::move(putting);
}

// Does what builds the network tab's table, which reads the store into the list, and waits for
// that reading, so it never lands in the middle of a sweep.
QCoro::Task<> untilStoreRead(tidewell::ProviderContainer &container, const std::function<void()> &building) {
    ks::Completer<> listed;
    const ks::Subscription watching = container.listen(tidewell::deviceListProvider, [&] { listed.complete(); });
    building();
    co_await listed;
}

// The window opens on the network tab, so its table reads the store at once.
QCoro::Task<QQuickWindow *> openWindow(QQmlApplicationEngine &engine, tidewell::ProviderContainer &container) {
    QQuickWindow *window = nullptr;
    auto loading = untilStoreRead(container, [&] {
        window = tidewell::loadMainWindow(engine, container);
        if (window == nullptr || !QTest::qWaitForWindowExposed(window)) {
            throw std::runtime_error("the window did not load or was not exposed");
        }
    });
    co_await std::move(loading);
    co_return window;
}

QCoro::Task<> showTab(QQuickWindow &window, tidewell::ProviderContainer &container, int tab) {
    auto *tabBar = window.findChild<QQuickItem *>(QStringLiteral("homeTabBar"));
    if (tabBar == nullptr) {
        throw std::runtime_error("no tab bar");
    }
    if (tab == kNetworkDevicesTab) {
        auto building = untilStoreRead(container, [&] { tabBar->setProperty("currentIndex", tab); });
        co_await std::move(building);
    } else {
        tabBar->setProperty("currentIndex", tab);
    }
    auto drawing = nextFrame(window);
    co_await std::move(drawing);
}

int tableRows(const QQuickWindow &window) {
    const auto *rows = window.findChild<QQuickItem *>(QStringLiteral("deviceTableWidget"));
    return rows == nullptr ? 0 : rows->property("count").toInt();
}

// The longest block from the sweep's start to the first frame drawn after its end.
QCoro::Task<double> sweep(QQuickWindow &window, tidewell::ProviderContainer &container, qint64 schoolId,
                          QList<QHostAddress> addresses) {
    EventLoopStallMeter stalls;
    stalls.start();
    auto sweeping = container.read(tidewell::deviceRepositoryProvider)->scanSchool(std::move(addresses), schoolId);
    co_await std::move(sweeping);
    auto drawing = nextFrame(window);
    co_await std::move(drawing);
    stalls.stop();
    if (container.read(tidewell::deviceListProvider)->state().size() != std::size_t(kDevices)) {
        throw std::runtime_error("a sweep missed devices");
    }
    co_return stalls.longestMs();
}

// Takes the found devices from list and store, so the next sweep inserts every row anew.
QCoro::Task<> clearFound(tidewell::ProviderContainer &container, qint64 schoolId) {
    auto clearing = container.read(tidewell::deviceRepositoryProvider)->clearSchool(schoolId);
    if (co_await std::move(clearing) != kDevices) {
        throw std::runtime_error("the found devices were not all stored");
    }
}

QCoro::Task<double> round(QQuickWindow &window, tidewell::ProviderContainer &container, qint64 schoolId,
                          const QList<QHostAddress> &addresses, int tab) {
    auto showing = showTab(window, container, tab);
    co_await std::move(showing);
    const bool shown = tab == kNetworkDevicesTab;
    auto sweeping = sweep(window, container, schoolId, addresses);
    const double ms = co_await std::move(sweeping);
    if (shown && tableRows(window) != kDevices) {
        throw std::runtime_error("the table does not show every found device");
    }
    auto clearing = clearFound(container, schoolId);
    co_await std::move(clearing);
    std::printf("  %-6s %6.1f ms\n", shown ? "shown" : "hidden", ms);
    co_return ms;
}

void printFigures(const std::vector<double> &shown, const std::vector<double> &hidden) {
    std::printf("longest event-loop block over %d rounds each:\n", kRoundsEach);
    std::printf("  table shown:  median %.1f ms, max %.1f ms\n", median(shown), longest(shown));
    std::printf("  table hidden: median %.1f ms, max %.1f ms\n", median(hidden), longest(hidden));
    std::printf("  shown / hidden: median %.2f, max %.2f\n", median(shown) / median(hidden),
                longest(shown) / longest(hidden));
}

QCoro::Task<> run() {
    const SimulatorProcess devices(kDevices, 1, 0);
    const QTemporaryDir home;
    if (!home.isValid()) {
        throw std::runtime_error("no temporary folder");
    }
    auto opening = openStoreIn(home);
    co_await std::move(opening);
    auto storing = storeSchool();
    const qint64 schoolId = co_await std::move(storing);
    const QList<QHostAddress> addresses =
        ks::IPGenerator(sim::blockAddress(1).toString(), sim::blockAddress(kDevices).toString()).ipList();
    {
        tidewell::ProviderContainer container;
        std::vector<ks::Subscription> watching;
        watching.push_back(container.listen(tidewell::deviceRepositoryProvider, [] {}));
        watching.push_back(container.listen(tidewell::deviceListProvider, [] {}));
        QQmlApplicationEngine engine;
        auto windowOpening = openWindow(engine, container);
        QQuickWindow *window = co_await std::move(windowOpening);
        std::printf("%d answering devices swept into the window's device table; hidden: the window on its "
                    "Microphones tab, so the table is not built\n",
                    kDevices);
        // The first sweep into the table also compiles its rows' components.
        auto warmingUp = sweep(*window, container, schoolId, addresses);
        std::printf("warm-up, shown (not counted): %.1f ms\n", co_await std::move(warmingUp));
        auto clearing = clearFound(container, schoolId);
        co_await std::move(clearing);
        std::printf("rounds:\n");
        std::vector<double> shown, hidden;
        for (int i = 0; i < kRoundsEach; ++i) {
            auto hiddenRound = round(*window, container, schoolId, addresses, kMicrophonesTab);
            hidden.push_back(co_await std::move(hiddenRound));
            auto shownRound = round(*window, container, schoolId, addresses, kNetworkDevicesTab);
            shown.push_back(co_await std::move(shownRound));
        }
        printFigures(shown, hidden);
    }
    tidewell::setObjectbox(nullptr);
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", OFFSCREEN_PLATFORM);
    }
    QGuiApplication app(argc, argv);
    // The window's state holders give their loggers levels when first read, as in the application.
    ks::Logger::setHierarchicalLoggingEnabled(true);
    // The style is fixed as soon as the first window has loaded.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QCoreApplication::setOrganizationName(QStringLiteral("KestrinBench"));
    QCoreApplication::setApplicationName(QStringLiteral("TableStallBench"));
    // Each loopback block has its own pool ports, so runs on other blocks never share one.
    const int poolOffset = (sim::loopbackBlockNumber() - 1) * ks::UDPSocketPurse::kPortCount;
    ks::UDPSocketPurse::instance().moveTo(quint16(ks::UDPSocketPurse::kFirstPort + poolOffset));
    QTimer::singleShot(0, [] { exitWhenDone(run(), "table_stall_bench"); });
    return app.exec();
}
