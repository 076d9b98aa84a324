#pragma once

#include <QByteArray>

#include <optional>

namespace sim {

// Ways a simulated device's web server misbehaves; all off by default.
struct HttpFaults {
    // No listener at all, so connections are refused at once.
    bool refuseConnections = false;
    // Accepts and records requests but never answers them.
    bool acceptAndNeverAnswer = false;
    // Listens but never accepts, with the accept queue kept full, so connects time out.
    bool noAccept = false;
    // Replaces the status of every answer.
    std::optional<int> statusOverride;
    QByteArray triggerLocation = "/cfg/resetbl.htm";
    int triggerStatus = 302;
};

} // namespace sim
