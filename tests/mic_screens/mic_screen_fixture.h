#pragma once

#include "ks_tidewell_app/src/features/mic_update/application/mic_connection_service.h"
#include "ks_tidewell_app/src/features/mic_update/data/mic_connection_repo.h"
#include "ks_tidewell_app/src/features/mic_update/data/mic_list_repo.h"
#include "ks_tidewell_app/src/utils/loggers.h"

#include "tools/mic_sim/src/simulated_microphone.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <chrono>
#include <functional>

#include "log_capture.h"
#include "run_until_done.h"
#include "screen_fixture.h"

namespace mic_screens_test {

using namespace std::chrono_literals;

inline const QString kMicPort = QStringLiteral("ttyMIC0");
// A cable without an awake microphone: takes every command, answers none.
inline const QString kSilentPort = QStringLiteral("ttyS1");
// Far shorter than any reply limit of the window's commands.
inline constexpr std::chrono::milliseconds kTraceWhileHeld{100};

// The real window over the stand-in serial library with two ports: a simulated microphone and,
// when wanted, a silent one. CONFIG lines of "presentation" and "application" are captured.
class MicScreenTest : public testing_support::ScreenTest {
protected:
    MicScreenTest() {
        qputenv("LIBSERIALPORT_PATH", SERIAL_STANDIN_LIBRARY);
        qunsetenv("KS_SERIAL_FAULTS");
        QGuiApplication::setQuitOnLastWindowClosed(false);
        microphone.listenOnSocket(socketDir.filePath(QStringLiteral("mic.sock")));
        silent.console().silent = true;
        silent.listenOnSocket(socketDir.filePath(QStringLiteral("silent.sock")));
        setPorts({{kMicPort, microphone.path()}});
    }

    void TearDown() override {
        container_.read(tidewell::micConnectionRepoProvider)->clear();
        ScreenTest::TearDown();
    }

    static void setPorts(const QList<std::pair<QString, QString>> &ports) {
        QStringList pairs;
        for (const auto &[name, path] : ports) {
            pairs.append(name + u'=' + path);
        }
        qputenv("KS_SERIAL_PORTS", pairs.join(u';').toLocal8Bit());
    }
    void addSilentPort() { setPorts({{kSilentPort, silent.path()}, {kMicPort, microphone.path()}}); }
    static void refuseOpen(const QString &port) {
        qputenv("KS_SERIAL_FAULTS", (port + QStringLiteral("=refuse-open")).toLocal8Bit());
    }

    void showMicrophonesTab() {
        click(find(QStringLiteral("microphonesTabButton")));
        ASSERT_TRUE(waitFor([this] { return findVisible(QStringLiteral("micLoaderWidget")) != nullptr; }));
    }

    QString textOf(const QString &objectName, const QObject *part = nullptr) const {
        const QQuickItem *item = findVisible(objectName, part);
        return item == nullptr ? QStringLiteral("<not shown>") : item->property("text").toString();
    }
    bool shown(const QString &objectName) const { return findVisible(objectName) != nullptr; }
    bool enabled(const QString &objectName) const {
        const QQuickItem *item = find(objectName);
        return item != nullptr && item->isEnabled();
    }
    // A table row by its port. Rows that a Repeater makes are children in the item tree only.
    QQuickItem *row(const QString &port) const {
        return shownItem(QStringLiteral("micTableRow:") + port);
    }
    // Whether the dialog or popup of that objectName is open now.
    bool popupOpen(const QString &objectName) const {
        const QObject *popup = window_->findChild<QObject *>(objectName);
        return popup != nullptr && popup->property("opened").toBool();
    }
    bool popupVisible(const QString &objectName) const {
        const QObject *popup = window_->findChild<QObject *>(objectName);
        return popup != nullptr && popup->property("visible").toBool();
    }
    bool panelShown() const { return shown(QStringLiteral("micUpdateWidget")); }
    bool hintShown() const { return shown(QStringLiteral("micScanHintText")); }

    // Opens the drop-down of the Manual Connect dialog and clicks the port's entry.
    void choosePort(const QString &port) {
        click(findVisible(QStringLiteral("portComboBox")));
        QQuickItem *entry = nullptr;
        ASSERT_TRUE(waitFor([&] {
            const QList<QQuickItem *> entries = shownItems([&port](const QQuickItem *item) {
                // The Material style lists a drop-down's entries as menu items.
                const QByteArray kind = item->metaObject()->className();
                return (kind.contains("MenuItem") || kind.contains("ItemDelegate")) &&
                       item->property("text").toString() == port;
            });
            entry = entries.isEmpty() ? nullptr : entries.front();
            return entry != nullptr;
        }));
        // The list opens with a transition; click once it stands still.
        const QPointF settled = centreOf(entry);
        ASSERT_TRUE(waitFor([&] { return centreOf(entry) == settled && entry->opacity() == 1.0; }));
        click(entry);
    }

    void openManualConnect() {
        click(findVisible(QStringLiteral("ManualConnectBtn")));
        ASSERT_TRUE(waitFor([this] { return popupOpen(QStringLiteral("manualConnectDialog")); }));
    }

    // Scans with "Scan" and waits for its end and for the table's rows to stand in place.
    void scanWithButton() {
        click(findVisible(QStringLiteral("ScanBtn")));
        ASSERT_TRUE(waitFor([this] { return enabled(QStringLiteral("ScanBtn")) && !shown(QStringLiteral("micScanBusyIndicator")); },
                            10s));
        waitForFrames(1);
    }

    // Rows are placed when the window next draws: wait for that many frames.
    void waitForFrames(int count) {
        int frames = 0;
        const QMetaObject::Connection counting =
            QObject::connect(window_, &QQuickWindow::frameSwapped, [&frames] { ++frames; });
        window_->update();
        EXPECT_TRUE(waitFor([&] {
            if (frames < count) {
                window_->update();
            }
            return frames >= count;
        }));
        QObject::disconnect(counting);
    }

    // Connects through the service, as a finished connect leaves it, and waits for the panel.
    void connectByService() {
        testing_support::runUntilDone(
            container_.read(tidewell::micConnectionServiceProvider)->connect(kMicPort, std::nullopt));
        ASSERT_NE(connectionRepo()->state(), nullptr);
        ASSERT_TRUE(waitFor([this] { return panelShown(); }));
    }

    std::shared_ptr<tidewell::MicConnectionRepo> connectionRepo() {
        return container_.read(tidewell::micConnectionRepoProvider);
    }
    // Replaces the connection record, as a reconnect does, with the info changed by edit.
    template <typename Edit>
    void replaceInfo(Edit edit) {
        tidewell::MicInfo info = connectionRepo()->getInfo();
        edit(info);
        connectionRepo()->updateInfo(info);
    }

    int linesReceived(const QString &line) const { return microphone.receivedLines().count(line); }

    // The microphone keeps its console replies until microphone.releaseReplies(). Its trace lines
    // meanwhile restart the waiting command's inactivity limit, so the command keeps waiting
    // while the test looks at the window, up to ten of the product's reply limits.
    void holdMicrophoneReplies() {
        microphone.console().traceEvery = kTraceWhileHeld;
        microphone.holdReplies();
    }
    // A command has reached the microphone and waits for its held reply.
    bool replyHeld() const { return microphone.holdingReply(); }

    bool logged(const testing_support::LogCapture &capture, const QString &line) const {
        return capture.lines.contains(line);
    }
    bool loggedStart(const testing_support::LogCapture &capture, const QString &start) const {
        for (const QString &line : capture.lines) {
            if (line.startsWith(start)) {
                return true;
            }
        }
        return false;
    }

    QTemporaryDir socketDir;
    micsim::SimulatedMicrophone microphone;
    micsim::SimulatedMicrophone silent;
    // The application's loggers start at INFO when first made: made before the captures lower them.
    bool loggersMade = [] {
        ks::Logger::setHierarchicalLoggingEnabled(true);
        tidewell::presentationLogger();
        tidewell::applicationLogger();
        return true;
    }();
    testing_support::LogCapture presentationLog{QStringLiteral("presentation")};
    testing_support::LogCapture applicationLog{QStringLiteral("application")};
};

} // namespace mic_screens_test
