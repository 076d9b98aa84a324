#pragma once

#include "tools/device_sim/src/body_framing.h"

#include <QByteArray>

#include <chrono>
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
    // Starts answering this long after the request has arrived.
    std::chrono::milliseconds answerDelay{0};
    // Writes the answer one byte at a time, this far apart; zero writes it at once.
    std::chrono::milliseconds trickleInterval{0};
    // Closes the connection after this many bytes of the framed body, whatever the head announced.
    std::optional<int> cutBodyAfter;
    // Writes these bytes instead of an HTTP answer, then closes.
    std::optional<QByteArray> rawAnswer;
    BodyFraming framing = BodyFraming::contentLength;
    // Leaves the connection open once the answer is written; with BodyFraming::toClose the body
    // then never ends.
    bool keepOpenAfterAnswer = false;
};

} // namespace sim
