/*
 * Sets up and drives the real main window for screen tests. Each test gets a temporary home for
 * settings and the store, test seams placed in the provider container, shrunk timings, a QML
 * message guard, and then a window loaded in its own engine. SetUp keeps that order because the
 * window reads the providers and the store as it loads, and TearDown unwinds it. The find helpers
 * search the window's QObject children, while shownItems walks the visual item tree. The input
 * helpers send synthetic mouse and key events at an item's scene centre.
 */
#include "screen_fixture.h"

#include "envelope_receiver.h"
#include "run_until_done.h"

#include "ks_tidewell_app/src/common_widgets/main_window_loader.h"
#include "ks_tidewell_app/src/features/crash_reporting/application/crash_reporter.h"
#include "ks_tidewell_app/src/features/database/data/object_box.h"
#include "ks_tidewell_app/src/features/error_notices/data/app_key_repo.h"

#include "ks_firmware_loader/src/async/error_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QQuickStyle>
#include <QSettings>
#include <QTest>

#include <stdexcept>

namespace testing_support {

using tidewell::ScreenTimings;

void ScreenTest::SetUpTestSuite() {
    // Once per binary: the style is fixed as soon as the first window has loaded.
    if (QQuickStyle::name() != QStringLiteral("Material")) {
        QQuickStyle::setStyle(QStringLiteral("Material"));
    }
    // Together with the per-test QSettings path set in SetUp, these names decide where settings
    // are written.
    QCoreApplication::setOrganizationName(QStringLiteral("KestrinTest"));
    QCoreApplication::setApplicationName(QStringLiteral("ScreenTest"));
}

namespace {

// Thrown, not asserted: GoogleTest then skips the rest of every derived set-up and the test body,
// reports the reason and tears down what was made, where an assertion would only leave this function.
[[noreturn]] void setUpFailed(const QString &reason) {
    throw std::runtime_error("The screen test could not be set up: " + reason.toStdString());
}

} // namespace

void ScreenTest::SetUp() {
    // Without a temporary folder there is nowhere to put settings or the store, so the test stops
    // before touching either.
    if (!home_.isValid()) {
        setUpFailed(QStringLiteral("no temporary home folder: ") + home_.errorString());
    }
    // Settings written by the app land under the temporary home rather than the user's own
    // configuration.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home_.filePath(QStringLiteral("config")));
    tidewell::ObjectBoxOptions storeOptions;
    storeOptions.documentsFolder = home_.filePath(QStringLiteral("Documents"));
    if (!QDir().mkpath(storeOptions.documentsFolder)) {
        setUpFailed(QStringLiteral("the documents folder cannot be made"));
    }
    try {
        // The store opens asynchronously. runUntilDone spins the loop until it is open and
        // rethrows any failure, which becomes a set-up failure carrying the error's text.
        tidewell::setObjectbox(runUntilDone(tidewell::ObjectBox::create(storeOptions)));
    } catch (...) {
        setUpFailed(ks::errorText(std::current_exception()));
    }

    // The seams go into the container before the window loads, so screen code that reads these
    // providers gets the test doubles.
    container_.read(tidewell::filePickerProvider)->setState(filePicker_);
    container_.read(tidewell::urlLauncherProvider)->setState(urlLauncher_);
    container_.read(tidewell::appInfoSourceProvider)->setState(appInfo_);
    // Only the snack-bar times and the bootloader attempts change; every other timing keeps
    // ScreenTimings' defaults.
    ScreenTimings shrunk;
    shrunk.snackBarTime = kShrunkSnackBarTime;
    shrunk.exportSnackBarTime = kShrunkSnackBarTime;
    shrunk.feedbackSnackBarTime = kShrunkSnackBarTime;
    shrunk.bootloaderExitOnlineAttempts = 2;
    container_.read(tidewell::screenTimingsProvider)->setState(shrunk);

    // The guard is made before the window, so warnings raised while QML loads are recorded too;
    // TearDown checks them.
    guard_ = std::make_unique<QmlMessageGuard>();
    openWindow();
}

void ScreenTest::openWindow() {
    // Each window gets a fresh engine, which is how reopenWindow gets new screen parts while the
    // container, store and seams stay the same.
    engine_ = std::make_unique<QQmlApplicationEngine>();
    // Engine warnings arrive through the signal only, so each is recorded once.
    engine_->setOutputWarningsToStandardError(false);
    QObject::connect(engine_.get(), &QQmlApplicationEngine::warnings,
                     [this](const QList<QQmlError> &warnings) { guard_->recordEngineWarnings(warnings); });
    window_ = tidewell::loadMainWindow(*engine_, container_);
    if (window_ == nullptr) {
        // The guard's recorded messages are joined into the reason, so the QML errors that stopped
        // the load are reported.
        setUpFailed(QStringLiteral("the window did not load: ") + guard_->messages().join(QLatin1Char('\n')));
    }
    // window_ is the connection's context, so the connection goes with the window and a reopened
    // window connects anew. Only a change to showing appends text, so each appearance of a snack
    // bar is recorded once.
    QObject::connect(&messageArea(), &tidewell::SnackBarHost::shownChanged, window_, [this] {
        if (messageArea().showing()) {
            shownSnackBars_.append(messageArea().message());
        }
    });
    // Tests send input right after set-up, so the window must be exposed first.
    if (!QTest::qWaitForWindowExposed(window_)) {
        setUpFailed(QStringLiteral("the window was never shown"));
    }
}

void ScreenTest::reopenWindow() {
    // window_ points at what the engine made, so it is cleared before the engine is destroyed.
    window_ = nullptr;
    engine_.reset();
    openWindow();
}

void ScreenTest::TearDown() {
    // A question still pending is answered now, while its screen part is gone.
    engine_.reset();
    window_ = nullptr;
    // Pending app-info questions get an empty answer only after the engine is gone, so no screen
    // part receives it. processEvents then lets the resumed coroutines finish.
    appInfo_->answerLate(std::nullopt);
    QCoreApplication::processEvents();
    // Only a test that called enableCrashReports closes the process-wide client.
    if (crashReportsEnabled_) {
        tidewell::CrashReporter::close();
    }
    tidewell::setObjectbox(nullptr);
    // Null when the set-up stopped before the window.
    if (guard_ != nullptr) {
        // Any recorded QML message fails the test, and the messages are listed one per line.
        EXPECT_TRUE(guard_->messages().isEmpty()) << guard_->messages().join(QLatin1Char('\n')).toStdString();
        guard_.reset();
    }
}

void ScreenTest::enableCrashReports(const EnvelopeReceiver &receiver) {
    enableCrashReports(receiver.dsn(), tidewell::SentryOptions::kDefaultSendTimeout);
}

void ScreenTest::enableCrashReports(const QString &dsn, std::chrono::milliseconds sendTimeout) {
    tidewell::SentryOptions options;
    options.dsn = dsn;
    options.sendTimeout = sendTimeout;
    const std::function<void()> runner = [] {};
    // init is awaited to the end, so reports are on before the test continues; the flag makes
    // TearDown close the client.
    runUntilDone(tidewell::CrashReporter::init(options, runner));
    crashReportsEnabled_ = true;
}

namespace {

// Null for no root: a set-up that stopped before the window leaves nothing to find.
QQuickItem *firstNamed(const QObject *root, const QString &objectName, bool visibleOnly) {
    if (root == nullptr) {
        return nullptr;
    }
    // findChildren searches recursively, so popups parented under the window are found. With
    // visibleOnly, a hidden match is skipped and the search goes on.
    for (QQuickItem *item : root->findChildren<QQuickItem *>(objectName)) {
        if (!visibleOnly || item->isVisible()) {
            return item;
        }
    }
    return nullptr;
}

} // namespace

QQuickItem *ScreenTest::find(const QString &objectName, const QObject *part) const {
    // The cast gives both branches the type const QObject *.
    return firstNamed(part != nullptr ? part : static_cast<const QObject *>(window_), objectName, false);
}

QQuickItem *ScreenTest::findVisible(const QString &objectName, const QObject *part) const {
    return firstNamed(part != nullptr ? part : static_cast<const QObject *>(window_), objectName, true);
}

QObject *ScreenTest::findObject(const QString &objectName) const {
    // Unlike find, this returns objects of any type, not only items.
    return window_ == nullptr ? nullptr : window_->findChild<QObject *>(objectName);
}

tidewell::SnackBarHost &ScreenTest::messageArea() {
    return *container_.read(tidewell::appKeyRepoProvider)->key()->messageArea();
}

namespace {

void collectShown(QQuickItem *item, const std::function<bool(const QQuickItem *)> &wanted, QList<QQuickItem *> &found) {
    // An invisible item ends the walk down that branch: none of its descendants is collected.
    if (!item->isVisible()) {
        return;
    }
    if (wanted(item)) {
        found.append(item);
    }
    for (QQuickItem *child : item->childItems()) {
        collectShown(child, wanted, found);
    }
}

} // namespace

QList<QQuickItem *> ScreenTest::shownItems(const std::function<bool(const QQuickItem *)> &wanted,
                                           QQuickItem *root) const {
    QList<QQuickItem *> found;
    if (root == nullptr && window_ == nullptr) {
        return found;
    }
    // The walk is depth first with parents before children, so shownItem's first result is the
    // outermost match.
    collectShown(root != nullptr ? root : window_->contentItem(), wanted, found);
    return found;
}

QQuickItem *ScreenTest::shownItem(const QString &objectName, QQuickItem *root) const {
    const auto found = shownItems([&](const QQuickItem *item) { return item->objectName() == objectName; }, root);
    return found.isEmpty() ? nullptr : found.front();
}

QPointF ScreenTest::centreOf(const QQuickItem *item) {
    // Half the size in item coordinates, mapped to the scene: a 100×40 item at scene (10, 20)
    // gives (60, 40).
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

void ScreenTest::hoverAnew(QQuickItem *item) const {
    QTest::mouseMove(window_, QPoint(1, 1));
    hover(item);
}

bool ScreenTest::tabBarLocked() const {
    const QQuickItem *tabBar = find(QStringLiteral("homeTabBar"));
    // Both conditions must hold, with opacity at exactly 0.5, so a bar partway through a fade
    // counts as neither locked nor active.
    return !tabBar->isEnabled() && tabBar->opacity() == 0.5;
}

bool ScreenTest::tabBarActive() const {
    const QQuickItem *tabBar = find(QStringLiteral("homeTabBar"));
    return tabBar->isEnabled() && tabBar->opacity() == 1.0;
}

void ScreenTest::click(QQuickItem *item) const {
    // A missing item is recorded as a failure, but the test goes on and no click is sent.
    EXPECT_NE(item, nullptr);
    if (item != nullptr) {
        // The click goes to the window at that point, so whatever item is topmost there receives
        // it.
        QTest::mouseClick(window_, Qt::LeftButton, {}, centreOf(item).toPoint());
    }
}

void ScreenTest::hover(QQuickItem *item) const {
    EXPECT_NE(item, nullptr);
    if (item != nullptr) {
        QTest::mouseMove(window_, centreOf(item).toPoint());
    }
}

void ScreenTest::activateWindow() const {
    // Key events go to the active window, so activation is awaited. A failure to activate is
    // recorded, but the caller still goes on.
    window_->requestActivate();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window_));
}

void ScreenTest::typeText(const QString &text) const {
    activateWindow();
    for (const QChar character : text) {
        QTest::keyClick(window_, character.toLatin1());
    }
}

void ScreenTest::pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) const {
    activateWindow();
    QTest::keyClick(window_, key, modifiers);
}

bool ScreenTest::waitFor(const std::function<bool()> &condition, std::chrono::milliseconds timeout) const {
    // The timeout reaches qWaitFor as int milliseconds, and events are processed between checks.
    return QTest::qWaitFor(condition, static_cast<int>(timeout.count()));
}

} // namespace testing_support
