#pragma once

#include <QByteArray>
#include <QHostAddress>

#include <chrono>
#include <optional>

namespace sim {

// Ways a simulated device misbehaves on CNAP; all off by default.
struct CnapFaults {
    // Receives and records but never answers.
    bool silent = false;
    std::chrono::milliseconds replyDelay{0};
    // Answers WHO with this many non-empty pieces instead of 7 (fewer drop trailing pieces).
    std::optional<int> whoPieceCount;
    // Answers CFG with a text that contains "MISPARSE".
    bool misparse = false;
    // Answers WHO but not CFG.
    bool cfgSilent = false;
    // Sends the answer from a socket on this address instead of the device's own.
    std::optional<QHostAddress> replyFromOtherAddress;
    // Sends extraReplyPayload from the other address (replyFromOtherAddress, else 127.0.0.1) first,
    // then the real answer from the device's own address.
    bool extraReplyFromOtherAddressFirst = false;
    QByteArray extraReplyPayload = "BOGUS";
};

} // namespace sim
