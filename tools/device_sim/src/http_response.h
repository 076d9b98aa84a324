#pragma once

#include <QByteArray>
#include <QList>

#include <utility>

namespace sim {

// One answer of a simulated web server.
struct HttpResponse {
    int status = 200;
    // Empty: the usual phrase for the status.
    QByteArray reason;
    // Written as given, so their letter case is the handler's choice.
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The bytes on the wire, with Content-Length and "Connection: close" added.
    QByteArray serialize() const;
    static QByteArray reasonFor(int status);
};

} // namespace sim
