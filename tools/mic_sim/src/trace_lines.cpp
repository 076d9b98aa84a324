/*
 * Picks one of three trace line templates at random and fills in a right-aligned counter and a
 * number.
 */
#include "tools/mic_sim/src/trace_lines.h"

#include <QStringList>

namespace micsim {

QString randomTraceLine(QRandomGenerator &random) {
    static const QStringList templates{
        QStringLiteral("[%1] dect: rssi -%2 dBm\r\n"),
        QStringLiteral("[%1] audio: frame %2 ok\r\n"),
        QStringLiteral("[%1] pm: tick %2\r\n"),
    };
    const QString &line = templates.at(static_cast<qsizetype>(random.bounded(templates.size())));
    // The first value is padded to six characters with spaces, so 42 gives "    42"; the second
    // lies in 20..89.
    return line.arg(random.bounded(100000), 6, 10, QChar(u' ')).arg(random.bounded(20, 90));
}

} // namespace micsim
