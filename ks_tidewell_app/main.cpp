#include "ks_tidewell_app/src/common_widgets/main_window_loader.h"
#include "ks_tidewell_app/src/utils/loggers.h"

#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickStyle>

#include <cstdlib>

namespace {

// The organisation and application names place the QSettings store.
void nameApplication() {
    QGuiApplication::setApplicationName(QStringLiteral("Kestrin Tidewell"));
    QGuiApplication::setOrganizationName(QStringLiteral("Kestrin"));
}

// Must run before the first QML engine loads the controls.
void chooseStyleAndLocale() {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

} // namespace

int main(int argc, char *argv[]) {
    tidewell::setUpLogging();
    QGuiApplication app(argc, argv);
    nameApplication();
    chooseStyleAndLocale();

    QQmlApplicationEngine engine;
    if (tidewell::loadMainWindow(engine) == nullptr)
        return EXIT_FAILURE;
    return QGuiApplication::exec();
}
