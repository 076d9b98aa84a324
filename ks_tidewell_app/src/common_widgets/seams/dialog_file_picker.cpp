#include "ks_tidewell_app/src/common_widgets/seams/dialog_file_picker.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include <QCoro/QCoroSignal>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QUrl>

namespace tidewell {

namespace {

const QUrl kDialogUrl(QStringLiteral("qrc:/Tidewell/OpenFileDialog.qml"));

QQuickWindow *applicationWindow() {
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (auto *quickWindow = qobject_cast<QQuickWindow *>(window);
            quickWindow != nullptr && qmlEngine(quickWindow) != nullptr) {
            return quickWindow;
        }
    }
    return nullptr;
}

// Ends the wait when the dialog is answered or goes away unanswered.
class DialogEnd : public QObject {
    Q_OBJECT

signals:
    void ended();
};

} // namespace

QCoro::Task<std::optional<PickedFile>> DialogFilePicker::pick(FileTypeGroup group) {
    QQuickWindow *window = applicationWindow();
    if (window == nullptr) {
        throw ks::StateError(QStringLiteral("No window to open the file dialog over"));
    }
    QQmlComponent component(qmlEngine(window), kDialogUrl);
    const QString filter = group.label + QStringLiteral(" (*.") + group.extension + u')';
    QPointer<QObject> dialog = component.createWithInitialProperties(
        {{QStringLiteral("parentWindow"), QVariant::fromValue<QObject *>(window)},
         {QStringLiteral("nameFilters"), QStringList{filter}}});
    if (dialog.isNull()) {
        throw ks::StateError(component.errorString());
    }
    DialogEnd end;
    QObject::connect(dialog, SIGNAL(ended()), &end, SIGNAL(ended()));
    QObject::connect(dialog, &QObject::destroyed, &end, &DialogEnd::ended);
    QMetaObject::invokeMethod(dialog, "open");
    co_await qCoro(&end, &DialogEnd::ended);
    std::optional<PickedFile> picked;
    if (!dialog.isNull() && dialog->property("chosen").toBool()) {
        const QString path = dialog->property("selectedFile").toUrl().toLocalFile();
        picked = PickedFile{QFileInfo(path).fileName(), path};
    }
    if (!dialog.isNull()) {
        dialog->deleteLater();
    }
    co_return picked;
}

} // namespace tidewell

#include "dialog_file_picker.moc"
