#include "ks_tidewell_app/src/common_widgets/app_shell.h"
#include "ks_tidewell_app/src/features/crash_reporting/application/crash_reporter.h"
#include "ks_tidewell_app/src/features/database/data/object_box.h"
#include "ks_tidewell_app/src/features/startup/application/start_up.h"
#include "ks_tidewell_app/src/features/startup/data/font_license.h"
#include "ks_tidewell_app/src/utils/app_settings.h"
#include "ks_tidewell_app/src/utils/loggers.h"

#include "ks_firmware_loader/src/async/detached_task.h"

#include <QGuiApplication>
#include <QLocale>
#include <QQuickStyle>

#include <cstdio>
#include <cstdlib>

namespace {

// The organisation and application names place the QSettings store; the about bar shows the
// name and version.
void nameApplication() {
    QGuiApplication::setApplicationName(QStringLiteral("Kestrin Tidewell"));
    QGuiApplication::setApplicationVersion(QStringLiteral(KS_APPLICATION_VERSION));
    QGuiApplication::setOrganizationName(QStringLiteral("Kestrin"));
}

// Must run before the first QML engine loads the controls.
void chooseStyleAndLocale() {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// Queued, so it also ends a start-up that failed before the event loop ran.
void failStartUp(const QString &error) {
    std::fprintf(stderr, "Kestrin Tidewell cannot start: %s\n", qPrintable(error));
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(EXIT_FAILURE); }, Qt::QueuedConnection);
}

} // namespace

int main(int argc, char *argv[]) {
    tidewell::setUpLogging();
    tidewell::registerFontLicense(tidewell::LicenseRegistry::instance());
    tidewell::registerFontLicense(tidewell::LicenseRegistry::instance(), tidewell::kMonospaceFontLicenseAsset);
    QGuiApplication app(argc, argv);
    nameApplication();
    chooseStyleAndLocale();

    tidewell::AppShell shell;
    tidewell::StartUpOptions options;
    options.crashReportDsn = tidewell::AppSettings::crashReportDsn();
    options.runner = [&shell] { shell.start(); };
    ks::runDetached(tidewell::startUp(options), failStartUp);
    const int exitCode = QGuiApplication::exec();
    // The process ends: the crash client (dropping what it has not sent, nothing is flushed) and
    // the store go now, while the Qt application object that their timers and sockets need lives.
    tidewell::CrashReporter::close();
    tidewell::setObjectbox(nullptr);
    return exitCode;
}
