#pragma once

#include <QHostAddress>
#include <QString>

namespace sim {

// The loopback block the simulated devices live in: "127.0.N", from the environment variable
// KS_LOOPBACK_BLOCK (N from 1 to 80), 127.0.1 by default. Two test runs, or a test run and a
// simulator, on one machine each take their own block so they never collide.
QString loopbackBlock();
// Which block it is: N of 127.0.N.
int loopbackBlockNumber();
QHostAddress blockAddress(int host);
// Rewrites every "127.0.1." in the text to the block in use.
QString onBlock(const QString &text);
QByteArray onBlock(const QByteArray &text);

} // namespace sim
