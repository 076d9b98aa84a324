/*
 * Loads text assets from Qt resources and caches each path's text, so a later load of the same
 * path reads no file.
 */
#include "ks_tidewell_app/src/utils/asset_loader.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include <QFile>
#include <QHash>

namespace tidewell {

namespace {

// Used on the event loop only, like every other holder of the run.
QHash<QString, QString> &loadedTexts() {
    // Grows with each distinct path and is never cleared.
    static QHash<QString, QString> texts;
    return texts;
}

QString readAsset(const QString &path) {
    QFile file(AssetLoader::resourcePath(path));
    if (!file.open(QIODevice::ReadOnly)) {
        throw ks::Exception(QStringLiteral("Unable to load asset: ") + path);
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace

QCoro::Task<QString> AssetLoader::loadString(QString path) {
    auto &texts = loadedTexts();
    // Looked up by the path exactly as given, so two spellings of one resource are cached twice.
    const auto found = texts.constFind(path);
    if (found != texts.constEnd()) {
        co_return *found;
    }
    // A failed read throws before the insert, so nothing is cached and the next call tries again.
    const QString text = readAsset(path);
    texts.insert(path, text);
    co_return text;
}

// Prefixes ":/", so "fonts/a.txt" becomes ":/fonts/a.txt".
QString AssetLoader::resourcePath(const QString &path) { return QStringLiteral(":/") + path; }

} // namespace tidewell
