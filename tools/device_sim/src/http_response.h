#pragma once

#include "tools/device_sim/src/body_framing.h"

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

    // Status line and headers, with the framing's header and "Connection: close" added, up to
    // and including the blank line.
    QByteArray head(BodyFraming framing = BodyFraming::contentLength) const;
    // The body as the framing sends it.
    QByteArray framedBody(BodyFraming framing = BodyFraming::contentLength) const;
    // The bytes on the wire.
    QByteArray serialize(BodyFraming framing = BodyFraming::contentLength) const {
        return head(framing) + framedBody(framing);
    }
    static QByteArray reasonFor(int status);
};

} // namespace sim
