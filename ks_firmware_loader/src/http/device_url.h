#pragma once

#include <QHostAddress>
#include <QString>
#include <QUrl>

namespace ks {

// http://<dotted address>:80<path>; the path is taken as decoded text and encoded where needed.
QUrl deviceUrl(const QHostAddress &address, const QString &path);

// A URI as log lines show it: encoded, without the port, which is always the device's.
QString deviceUrlText(const QUrl &url);

} // namespace ks
