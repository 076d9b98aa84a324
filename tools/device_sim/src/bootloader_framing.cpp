/*
 * Wraps payloads in SOH..EOT with DLE escapes and strips them again; unframe(frame(p)) gives p
 * back for any payload.
 */
#include "tools/device_sim/src/bootloader_framing.h"

namespace sim {

QByteArray BootloaderFraming::frame(const QByteArray &payload) {
    QByteArray framed;
    framed.append(soh);
    for (const char byte : payload) {
        // Example: payload 01 41 frames as 01 10 01 41 04.
        if (byte == soh || byte == eot || byte == dle) {
            framed.append(dle);
        }
        framed.append(byte);
    }
    framed.append(eot);
    return framed;
}

std::optional<QByteArray> BootloaderFraming::unframe(const QByteArray &datagram) {
    if (datagram.size() < 2 || datagram.front() != soh || datagram.back() != eot) {
        return std::nullopt;
    }
    QByteArray payload;
    bool escaped = false;
    // A DLE right before the final EOT escapes nothing and is dropped.
    for (const char byte : datagram.sliced(1, datagram.size() - 2)) {
        // A DLE makes the byte after it literal, so an escaped DLE (10 10) yields a single 10.
        if (!escaped && byte == dle) {
            escaped = true;
            continue;
        }
        payload.append(byte);
        escaped = false;
    }
    return payload;
}

} // namespace sim
