/*
 * Builds the http URLs of a device at port 80, and their log form.
 */
#include "ks_firmware_loader/src/http/device_url.h"

#include <QStringList>

namespace ks {

QUrl deviceUrl(const QHostAddress &address, const QString &path) {
    constexpr int devicePort = 80;
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(address.toString());
    url.setPort(devicePort);
    url.setPath(path, QUrl::DecodedMode);
    return url;
}

QUrl deviceFileUrl(const QHostAddress &address, const QString &name) {
    QByteArray path;
    // Each segment is encoded on its own, so "a b/c?d" becomes "/a%20b/c%3Fd" and the question
    // mark stays in the path.
    for (const QString &segment : name.split(u'/')) {
        path += '/' + QUrl::toPercentEncoding(segment);
    }
    QUrl url = deviceUrl(address, QString());
    // Strict mode keeps the encoded segments as they are.
    url.setPath(QString::fromLatin1(path), QUrl::StrictMode);
    return url;
}

QString deviceUrlText(const QUrl &url) { return url.toString(QUrl::RemovePort | QUrl::FullyEncoded); }

} // namespace ks
