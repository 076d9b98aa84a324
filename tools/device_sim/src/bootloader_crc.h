#pragma once

#include <QByteArray>

namespace sim {

// CRC-16/XMODEM (polynomial 0x1021, initial 0, no reflection, no final XOR).
quint16 bootloaderCrc16(const QByteArray &bytes);

} // namespace sim
