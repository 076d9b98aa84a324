#include "tools/device_sim/src/loopback_block.h"

#include <QRegularExpression>

#include <stdexcept>

namespace sim {

namespace {

constexpr int kDefaultBlock = 1;
// The port pool of a test run moves with its block, 100 ports a block, below 65536.
constexpr int kLastBlock = 80;
// A literal, not a QString object: tests use the block while their own statics are made.
constexpr char kDefaultPrefix[] = "127.0.1.";

int readBlockNumber() {
    const QByteArray value = qgetenv("KS_LOOPBACK_BLOCK");
    if (value.isEmpty()) {
        return kDefaultBlock;
    }
    static const QRegularExpression pattern(QStringLiteral("^127\\.0\\.([1-9][0-9]?)$"));
    const auto match = pattern.match(QString::fromLatin1(value));
    const int number = match.hasMatch() ? match.captured(1).toInt() : 0;
    if (number < 1 || number > kLastBlock) {
        throw std::invalid_argument("KS_LOOPBACK_BLOCK must be 127.0.N with N from 1 to 80");
    }
    return number;
}

} // namespace

int loopbackBlockNumber() {
    static const int number = readBlockNumber();
    return number;
}

QString loopbackBlock() { return QStringLiteral("127.0.%1").arg(loopbackBlockNumber()); }

QHostAddress blockAddress(int host) { return QHostAddress(loopbackBlock() + u'.' + QString::number(host)); }

QString onBlock(const QString &text) {
    QString rewritten = text;
    return rewritten.replace(QLatin1String(kDefaultPrefix), loopbackBlock() + u'.');
}

QByteArray onBlock(const QByteArray &text) { return onBlock(QString::fromLatin1(text)).toLatin1(); }

} // namespace sim
