/*
 * Lets the user pick one file through a QML dialog over the application window. pick() finds a
 * QQuickWindow made by a QML engine and checks that both the app's dialog and QtQuick's fallback
 * dialog are ready. It then creates the dialog with the window and one name filter, opens it, and
 * waits until the dialog signals ended() or is destroyed. The result is read from its chosen and
 * selectedFile properties, and the dialog is then deleted.
 */
#include "ks_tidewell_app/src/common_widgets/seams/dialog_file_picker.h"

#include "ks_tidewell_app/src/utils/loggers.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include <QCoro/QCoroSignal>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

namespace tidewell {

const QUrl DialogFilePicker::kDialogUrl(QStringLiteral("qrc:/Tidewell/OpenFileDialog.qml"));

namespace {

// Where there is no platform dialog, QtQuick.Dialogs shows this one; when it cannot load, Qt
// warns and then dereferences the missing dialog on open.
const QUrl kQtQuickFileDialogUrl(QStringLiteral("qrc:/qt-project.org/imports/QtQuick/Dialogs/quickimpl/qml/FileDialog.qml"));

// The first top-level QQuickWindow that belongs to a QML engine; null when there is none, as
// before the main window loads.
QQuickWindow *applicationWindow() {
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (auto *quickWindow = qobject_cast<QQuickWindow *>(window);
            quickWindow != nullptr && qmlEngine(quickWindow) != nullptr) {
            return quickWindow;
        }
    }
    return nullptr;
}

// Logs, then throws, so every load failure reaches the caller of pick() as a TextError.
[[noreturn]] void failToOpen(const QString &qmlError) {
    presentationLogger().warning(QStringLiteral("File dialog: ") + qmlError);
    throw ks::TextError(QStringLiteral("The file dialog could not be opened: ") + qmlError);
}

void requireReady(QQmlComponent &component) {
    // A component that is still loading cannot be created right away, so it counts as a failure
    // here.
    if (component.isLoading()) {
        failToOpen(component.url().toString() + QStringLiteral(" is still loading"));
    }
    if (!component.isReady()) {
        failToOpen(component.errorString().trimmed());
    }
}

// Ends the wait when the dialog is answered or goes away unanswered.
class DialogEnd : public QObject {
    Q_OBJECT

signals:
    void ended();
};

} // namespace

DialogFilePicker::DialogFilePicker(QUrl dialogUrl) : dialogUrl_(std::move(dialogUrl)) {}

QCoro::Task<std::optional<PickedFile>> DialogFilePicker::pick(FileTypeGroup group) {
    QQuickWindow *window = applicationWindow();
    if (window == nullptr) {
        throw ks::StateError(QStringLiteral("No window to open the file dialog over"));
    }
    QQmlEngine *engine = qmlEngine(window);
    QQmlComponent component(engine, dialogUrl_);
    requireReady(component);
    // Checked up front, so a fallback that cannot load fails here with its QML error rather than
    // when the dialog opens.
    QQmlComponent fallback(engine, kQtQuickFileDialogUrl);
    requireReady(fallback);
    // For example, label "Firmware" with extension "bin" gives "Firmware (*.bin)".
    const QString filter = group.label + QStringLiteral(" (*.") + group.extension + u')';
    QPointer<QObject> dialog = component.createWithInitialProperties(
        {{QStringLiteral("parentWindow"), QVariant::fromValue<QObject *>(window)},
         {QStringLiteral("nameFilters"), QStringList{filter}}});
    if (dialog.isNull()) {
        failToOpen(component.errorString().trimmed());
    }
    // Goes with the window, should the window go first.
    dialog->setParent(window);
    DialogEnd end;
    // A string-based connect, since ended() is declared only in the QML dialog; Qt warns and
    // leaves the signal unconnected when the dialog lacks it.
    QObject::connect(dialog, SIGNAL(ended()), &end, SIGNAL(ended()));
    // A dialog destroyed unanswered, for example together with its window, also ends the wait, and
    // nothing is picked.
    QObject::connect(dialog, &QObject::destroyed, &end, &DialogEnd::ended);
    QMetaObject::invokeMethod(dialog, "open");
    // The coroutine frame keeps both components and the end object alive while the dialog is open.
    co_await qCoro(&end, &DialogEnd::ended);
    std::optional<PickedFile> picked;
    // Only a live dialog marked chosen yields a file. The name is the last path component, so
    // "/tmp/a.bin" gives "a.bin".
    if (!dialog.isNull() && dialog->property("chosen").toBool()) {
        const QString path = dialog->property("selectedFile").toUrl().toLocalFile();
        picked = PickedFile{QFileInfo(path).fileName(), path};
    }
    // Deferred, so the dialog is not deleted while its own signal may still be in progress.
    if (!dialog.isNull()) {
        dialog->deleteLater();
    }
    co_return picked;
}

} // namespace tidewell

#include "dialog_file_picker.moc"
