/*
 * Helpers for benchmarks that drive the application's window: one puts QSettings and the store's
 * documents folder under a temporary home and opens the store globally, the other waits for a
 * freshly requested frame to be swapped.
 */
#include "bench_window.h"

#include "ks_tidewell_app/src/features/database/data/object_box.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QSettings>

#include <stdexcept>

QCoro::Task<> openStoreIn(const QTemporaryDir &home) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.filePath(QStringLiteral("config")));
    tidewell::ObjectBoxOptions options;
    options.documentsFolder = home.filePath(QStringLiteral("Documents"));
    // mkpath also succeeds when the folder already exists; a failure stops before the store is
    // created.
    if (!QDir().mkpath(options.documentsFolder)) {
        throw std::runtime_error("no documents folder");
    }
    auto opening = tidewell::ObjectBox::create(std::move(options));
    tidewell::setObjectbox(co_await std::move(opening));
}

QCoro::Task<> nextFrame(QQuickWindow &window) {
    // update() schedules a frame, and awaiting frameSwapped afterwards resumes once that frame has
    // been drawn.
    window.update();
    co_await qCoro(&window, &QQuickWindow::frameSwapped);
}
