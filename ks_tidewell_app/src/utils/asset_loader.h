#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace tidewell {

// The application's assets, installed with it as Qt resources under their paths
// ("assets/productmap/productmap.json" is ":/assets/productmap/productmap.json"). A text is read
// once and kept for the whole run.
class AssetLoader {
public:
    // Fails with "Unable to load asset: " + the path when there is no such asset.
    static QCoro::Task<QString> loadString(QString path);

    // The resource path of an asset path.
    static QString resourcePath(const QString &path);
};

} // namespace tidewell
