/*
 * Runs the whole program in one long test: SetUp wires the settings path, the serial environment
 * and the shrunk timings, all before startUp runs, and then waits for the shell's window. Helpers
 * find items by object name and drive them with real mouse clicks and key presses on the window.
 * The test submits the feedback form, reads the sent envelopes back, reopens the form, then
 * connects and unplugs the microphone and checks the red notice. TearDown releases the microphone
 * connection, the crash reporter and the store, then fails on any QML message the guard caught.
 */
#include "capture_window.h"
#include "envelope_receiver.h"
#include "qml_message_guard.h"
#include "run_until_done.h"

#include "ks_tidewell_app/src/common_widgets/app_shell.h"
#include "ks_tidewell_app/src/common_widgets/seams/screen_timings.h"
#include "ks_tidewell_app/src/features/crash_reporting/application/crash_reporter.h"
#include "ks_tidewell_app/src/features/database/data/object_box.h"
#include "ks_tidewell_app/src/features/error_notices/application/show_error_service.h"
#include "ks_tidewell_app/src/features/error_notices/data/app_key_repo.h"
#include "ks_tidewell_app/src/features/mic_update/application/mic_connection_service.h"
#include "ks_tidewell_app/src/features/mic_update/data/mic_connection_repo.h"
#include "ks_tidewell_app/src/features/startup/application/start_up.h"
#include "ks_tidewell_app/src/utils/loggers.h"

#include "tools/mic_sim/src/simulated_microphone.h"

#include <QColor>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using testing_support::EnvelopeReceiver;
using testing_support::runUntilDone;

// The port name that KS_SERIAL_PORTS maps to the simulated microphone's socket, and the port the
// test connects to.
const QString kMicPort = QStringLiteral("ttyMIC0");
// Compared both with the message area's text and with the snack bar's shown text, so it must match
// the app's text exactly.
const QString kConnectionLost = QStringLiteral("Device connection lost. Was the serial device unplugged?");

// The program as main starts it: logging, the store in a temporary documents folder, crash
// reports to a stand-in service, then the window; a simulated microphone behind the stand-in
// serial library. Only the screen timings are shrunk.
class ShellEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tidewell::setUpLogging();
        QQuickStyle::setStyle(QStringLiteral("Material"));
        // QSettings takes the organization and application names for where it keeps values, under
        // the path SetUp gives it.
        QCoreApplication::setOrganizationName(QStringLiteral("KestrinTest"));
        QCoreApplication::setApplicationName(QStringLiteral("Kestrin Tidewell"));
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    }

    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        // Puts user-scope settings in the temporary folder, so what the form remembers neither
        // comes from nor goes to the real user's settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home_.filePath(QStringLiteral("config")));
        qputenv("LIBSERIALPORT_PATH", SERIAL_STANDIN_LIBRARY);
        microphone_.listenOnSocket(home_.filePath(QStringLiteral("mic.sock")));
        // The value has the form "name=path", for example "ttyMIC0=" followed by the path of
        // mic.sock in the temporary folder.
        qputenv("KS_SERIAL_PORTS", (kMicPort + u'=' + microphone_.path()).toLocal8Bit());

        // Only the feedback snack bar time is shrunk, to 300 ms, and it is written before startUp
        // so the shell uses it from the start.
        tidewell::ScreenTimings shrunk;
        shrunk.feedbackSnackBarTime = 300ms;
        shell_.container().read(tidewell::screenTimingsProvider)->setState(shrunk);

        tidewell::StartUpOptions options;
        options.documentsFolder = home_.filePath(QStringLiteral("Documents"));
        options.crashReportDsn = receiver_.dsn();
        // startUp calls this runner to bring up the window, and runUntilDone waits for startUp's
        // task before the window is taken.
        options.runner = [this] { shell_.start(); };
        runUntilDone(tidewell::startUp(std::move(options)));
        window_ = shell_.window();
        ASSERT_NE(window_, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
    }

    void TearDown() override {
        // The microphone connection is cleared first, before the crash reporter is closed and the
        // store is dropped.
        shell_.container().read(tidewell::micConnectionRepoProvider)->clear();
        tidewell::CrashReporter::close();
        tidewell::setObjectbox(nullptr);
        // Any QML message caught during the test fails it, printed one per line.
        EXPECT_TRUE(guard_.messages().isEmpty()) << guard_.messages().join(u'\n').toStdString();
    }

    // Searches the whole window tree; it returns null when no item has that name, and click then
    // fails its assertion.
    QQuickItem *find(const char *objectName) const {
        return window_->findChild<QQuickItem *>(QString::fromLatin1(objectName));
    }
    // Looked up anew on every call, so it turns null once the form has closed, and the waits use
    // that.
    QObject *form() const { return window_->findChild<QObject *>(QStringLiteral("userFeedbackWidget")); }

    void click(QQuickItem *item) const {
        ASSERT_NE(item, nullptr);
        // The click lands on the item's centre, mapped to scene coordinates, which are the
        // window's coordinates.
        QTest::mouseClick(window_, Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }

    void openForm() {
        click(find("sendFeedbackButton"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return form() != nullptr && form()->property("opened").toBool(); }));
        QCoreApplication::processEvents();
    }

    // Clicks the field to focus it, selects all and deletes it, then sends each character as its
    // own key press; an empty text only clears the field.
    void type(const char *field, const QString &text) {
        QQuickItem *item = find(field);
        click(item);
        ASSERT_TRUE(QTest::qWaitFor([&] { return item->hasActiveFocus(); }));
        QMetaObject::invokeMethod(item, "selectAll");
        QTest::keyClick(window_, Qt::Key_Delete);
        for (const QChar character : text) {
            QTest::keyClick(window_, character.toLatin1());
        }
    }

    QString text(const char *field) const { return find(field)->property("text").toString(); }
    tidewell::SnackBarHost &messageArea() {
        return *shell_.container().read(tidewell::appKeyRepoProvider)->key()->messageArea();
    }

    QmlMessageGuard guard_;
    QTemporaryDir home_;
    EnvelopeReceiver receiver_;
    micsim::SimulatedMicrophone microphone_;
    tidewell::AppShell shell_;
    QQuickWindow *window_ = nullptr;
};

TEST_F(ShellEndToEnd, FeedbackIsSentAndRememberedAndALostMicrophoneIsShownInRed) {
    // 1. The form, filled and submitted with the mouse and keyboard.
    window_->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
    openForm();
    type("nameField", QStringLiteral("Ada Lovelace"));
    type("emailField", QStringLiteral("ada@example.org"));
    type("feedbackField", QStringLiteral("The scan stopped at 40 %."));
    // Collected as they show: the shrunk snack bar may be gone before the form has closed.
    QStringList shownMessages;
    // Each time shownChanged fires, the current message is added, so the short feedback message is
    // caught even if it is gone before the form closes.
    const QMetaObject::Connection collecting = QObject::connect(&messageArea(), &tidewell::SnackBarHost::shownChanged,
        [&] { shownMessages.append(messageArea().message()); });
    click(find("submitButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form() == nullptr; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownMessages.isEmpty(); }));
    // Disconnected after the first message, so later notices do not land in the list.
    QObject::disconnect(collecting);
    EXPECT_EQ(shownMessages.front(), QStringLiteral("User feedback submitted"));

    QJsonObject event;
    QJsonObject feedback;
    int events = 0;
    int feedbacks = 0;
    // Envelopes may still be arriving, so each poll recounts them all from zero. It passes only
    // when exactly one "User feedback" event and one user report are there.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        events = 0;
        feedbacks = 0;
        for (const auto &envelope : receiver_.envelopes()) {
            const QJsonObject item = envelope.item(QStringLiteral("event")).json;
            if (item[QStringLiteral("message")][QStringLiteral("formatted")] == QStringLiteral("User feedback")) {
                event = item;
                ++events;
            }
            if (!envelope.item(QStringLiteral("user_report")).json.isEmpty()) {
                feedback = envelope.item(QStringLiteral("user_report")).json;
                ++feedbacks;
            }
        }
        return events == 1 && feedbacks == 1;
    }));
    // The user report is tied to its event through the same event_id.
    EXPECT_EQ(feedback[QStringLiteral("event_id")], event[QStringLiteral("event_id")]);
    EXPECT_EQ(feedback[QStringLiteral("name")].toString(), QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(feedback[QStringLiteral("email")].toString(), QStringLiteral("ada@example.org"));
    EXPECT_EQ(feedback[QStringLiteral("comments")].toString(), QStringLiteral("The scan stopped at 40 %."));
    EXPECT_TRUE(receiver_.errors().isEmpty()) << receiver_.errors().join(u'\n').toStdString();

    // 2. Opened again, it remembers who wrote.
    openForm();
    EXPECT_EQ(text("nameField"), QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(text("emailField"), QStringLiteral("ada@example.org"));
    // The name and email are remembered, but the feedback text is not and comes back empty.
    EXPECT_EQ(text("feedbackField"), QString());

    // The name cleared and submitted: the form stays, saying the field is mandatory.
    type("nameField", QString());
    click(find("submitButton"));
    EXPECT_TRUE(find("nameError")->isVisible());
    EXPECT_NE(form(), nullptr);

    // 3. A connected microphone whose cable is pulled: the red notice, over the open form.
    runUntilDone(shell_.container().read(tidewell::micConnectionServiceProvider)->connect(kMicPort, std::nullopt));
    ASSERT_NE(shell_.container().read(tidewell::micConnectionRepoProvider)->state(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messageArea().showing(); }));
    // Shown after the unplug, so it cannot have gone before this expires.
    const QDeadlineTimer staysItsTime(tidewell::ShowErrorService::kDisplayTime);
    microphone_.unplug();
    ASSERT_TRUE(QTest::qWaitFor([&] { return messageArea().message() == kConnectionLost; }));
    const QQuickItem *snackBar = find("snackBar");
    ASSERT_TRUE(QTest::qWaitFor([&] { return snackBar->isVisible(); }));
    // #F44336 is the red used for the connection notice.
    EXPECT_EQ(snackBar->property("color").value<QColor>(), QColor(QStringLiteral("#F44336")));
    EXPECT_EQ(find("snackBarMessage")->property("text").toString(), kConnectionLost);
    // The capture of the window under the notice must succeed.
    EXPECT_TRUE(testing_support::captureWindow(*window_, QStringLiteral("shell-feedback")));

    // The wait allows up to 10000 ms for the notice to hide; by then the display time must have
    // passed, so it did not hide early.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !snackBar->isVisible(); }, 10000));
    EXPECT_TRUE(staysItsTime.hasExpired());
    // Cancel closes the form that stayed open under the notice.
    click(find("cancelButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form() == nullptr; }));
}

} // namespace
