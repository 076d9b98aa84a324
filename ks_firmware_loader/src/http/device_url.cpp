#include "ks_firmware_loader/src/http/device_url.h"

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

QString deviceUrlText(const QUrl &url) { return url.toString(QUrl::RemovePort | QUrl::FullyEncoded); }

} // namespace ks
