#pragma once

#include "tests/mic_services/fixed_product_names.h"

#include "ks_tidewell_app/src/features/error_notices/data/app_key_repo.h"
#include "ks_tidewell_app/src/features/error_notices/presentation/snack_bar_host.h"
#include "ks_tidewell_app/src/features/mic_update/application/mic_connection_service.h"
#include "ks_tidewell_app/src/features/mic_update/application/mic_scan_service.h"
#include "ks_tidewell_app/src/features/mic_update/data/mic_connection_repo.h"
#include "ks_tidewell_app/src/features/mic_update/data/mic_list_repo.h"
#include "ks_tidewell_app/src/utils/loggers.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/error_text.h"
#include "ks_firmware_loader/src/mic/mic_ctrl.h"

#include "tools/mic_sim/src/simulated_microphone.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "log_capture.h"
#include "run_until_done.h"
#include "wait_until.h"

namespace mic_services_test {

using namespace std::chrono_literals;
using testing_support::runUntilDone;
using testing_support::waitUntil;

inline const QString kMicPort = QStringLiteral("ttyMIC0");
// A port with a cable but no awake microphone: it takes every command and answers none.
inline const QString kSilentPort = QStringLiteral("ttyS1");
inline const QString kProductName = QStringLiteral("Pelarine Handheld Microphone");
// The simulated microphones answer from this thread's loop, which a loaded machine can hold up
// past a shrunk limit: their replies are waited for as long as the program does. The short limit
// is for waits that only silence ends.
constexpr std::chrono::milliseconds kReplyTimeout = ks::MicCtrl::kReplyTimeout;
constexpr std::chrono::milliseconds kSilenceLimit{300};

// The text form of a task's failure, or "no failure".
template <typename T>
QString failureOf(QCoro::Task<T> task) {
    try {
        runUntilDone(std::move(task));
    } catch (...) {
        return ks::errorText(std::current_exception());
    }
    return QStringLiteral("no failure");
}

// The application logger is set to INFO when first made; making it before the capture lowers its
// level lets CONFIG lines through too.
inline ks::Logger &madeAtInfo() {
    ks::Logger::setHierarchicalLoggingEnabled(true);
    return tidewell::applicationLogger();
}

// Two serial ports through the stand-in serial library: a simulated microphone and a silent
// port. An open window takes the error notices.
class MicServicesTest : public ::testing::Test {
protected:
    MicServicesTest() {
        qputenv("LIBSERIALPORT_PATH", SERIAL_STANDIN_LIBRARY);
        qunsetenv("KS_SERIAL_FAULTS");
        microphone.listenOnSocket(socketDir.filePath(QStringLiteral("mic.sock")));
        silent.console().silent = true;
        silent.listenOnSocket(socketDir.filePath(QStringLiteral("silent.sock")));
        setPorts({{kSilentPort, silent.path()}, {kMicPort, microphone.path()}});
        container.read(tidewell::appKeyRepoProvider)->key()->install(&messageArea);
    }
    ~MicServicesTest() override {
        connectionRepo()->clear();
        // What the read workers handed over before their ports closed is delivered now, not
        // left for the end of the program.
        waitUntil([] { return false; }, 30ms);
    }

    static void setPorts(const QList<std::pair<QString, QString>> &ports) {
        QStringList pairs;
        for (const auto &[name, path] : ports) {
            pairs.append(name + u'=' + path);
        }
        qputenv("KS_SERIAL_PORTS", pairs.join(u';').toLocal8Bit());
    }

    static void refuseOpen(const QString &port) {
        qputenv("KS_SERIAL_FAULTS", (port + QStringLiteral("=refuse-open")).toLocal8Bit());
    }

    std::shared_ptr<tidewell::MicScanService> scanService(std::chrono::milliseconds replyTimeout = kReplyTimeout) {
        tidewell::MicScanOptions options;
        options.replyTimeout = replyTimeout;
        return std::make_shared<tidewell::MicScanService>(container, productNames, options);
    }

    std::shared_ptr<tidewell::MicConnectionService>
    connectionService(std::chrono::milliseconds replyTimeout = kReplyTimeout) {
        return std::make_shared<tidewell::MicConnectionService>(container, productNames, replyTimeout);
    }

    // Connects by hand to the simulated microphone; the test fails when no connection results.
    std::shared_ptr<tidewell::MicConnection> connect() {
        runUntilDone(connectionService()->connect(kMicPort, std::nullopt));
        const auto connection = connectionRepo()->state();
        EXPECT_NE(connection, nullptr);
        return connection;
    }

    std::shared_ptr<tidewell::MicConnectionRepo> connectionRepo() {
        return container.read(tidewell::micConnectionRepoProvider);
    }

    std::shared_ptr<tidewell::MicListRepo> listRepo() { return container.read(tidewell::micListRepoProvider); }

    QTemporaryDir socketDir;
    micsim::SimulatedMicrophone microphone;
    micsim::SimulatedMicrophone silent;
    tidewell::SnackBarHost messageArea;
    std::shared_ptr<FixedProductNames> productNames = std::make_shared<FixedProductNames>(
        QMap<QString, std::optional<QString>>{{QStringLiteral("Pelarine"), kProductName}});
    ks::Logger &applicationLogger = madeAtInfo();
    testing_support::LogCapture logs{QStringLiteral("application")};
    tidewell::ProviderContainer container;
};

} // namespace mic_services_test
