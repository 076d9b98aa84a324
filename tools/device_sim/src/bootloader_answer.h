#pragma once

#include "tools/device_sim/src/bootloader_faults.h"

#include <QByteArray>

namespace sim {

// One answer of the bootloader before framing: echoed command, status and data.
struct BootloaderAnswer {
    quint8 command = 0;
    quint8 status = 0;
    QByteArray data;

    // The framed datagram, with the command's faults applied.
    QByteArray toDatagram(const BootloaderCommandFaults &faults) const;
};

} // namespace sim
