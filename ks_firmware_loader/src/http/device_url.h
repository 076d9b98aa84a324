#pragma once

#include <QHostAddress>
#include <QString>
#include <QUrl>

namespace ks {

// http://<dotted address>:80<path>; the path is taken as decoded text and encoded where needed.
QUrl deviceUrl(const QHostAddress &address, const QString &path);

// The URL of a file that the device names: each "/"-separated segment of the name is encoded
// on its own, so no segment can change the host or reach into a query or fragment.
QUrl deviceFileUrl(const QHostAddress &address, const QString &name);

// A URI as log lines show it: encoded, without the port, which is always the device's.
QString deviceUrlText(const QUrl &url);

} // namespace ks
