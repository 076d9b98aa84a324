/*
 * Builds the Latin-1 text answers to CNAP queries. WHO lists identity pieces separated by tabs,
 * and CFG gives the configuration version and hardware type joined by a space. Any other query
 * gets the misparse text. Faults choose silence, the WHO piece count and a misparse CFG.
 */
#include "tools/device_sim/src/cnap_answer.h"

#include <QStringList>

namespace sim {

namespace {

constexpr int whoPieces = 7;
constexpr int namePieceIndex = 6;

QStringList whoPieceList(const DeviceIdentity &identity, int count) {
    QStringList pieces{identity.piece1, identity.piece2,  identity.mac, identity.type,
                       identity.fwVer,  identity.caclVer, identity.name};
    // Pads with "extra1", "extra2", and so on up to count, and mid cuts when count is below seven.
    // Example: count 9 gives the seven pieces plus extra1 and extra2.
    for (int extra = 1; pieces.size() < count; ++extra) {
        pieces.append(QStringLiteral("extra%1").arg(extra));
    }
    return pieces.mid(0, count);
}

} // namespace

std::optional<QByteArray> CnapAnswer::to(const QByteArray &query, const DeviceIdentity &identity,
                                         const CnapFaults &faults) {
    if (faults.silent) {
        return std::nullopt;
    }
    if (query == whoQuery) {
        return who(identity, faults.whoPieceCount);
    }
    if (query == cfgQuery) {
        return toCfg(identity, faults);
    }
    return QByteArray(misparseText);
}

QByteArray CnapAnswer::who(const DeviceIdentity &identity, std::optional<int> pieceCount) {
    QStringList pieces = whoPieceList(identity, pieceCount.value_or(whoPieces));
    if (identity.whoDoubleTab) {
        // The empty piece doubles the tab before the name. With fewer than six pieces it goes at
        // the end and leaves a trailing tab.
        pieces.insert(std::min<qsizetype>(namePieceIndex, pieces.size()), QString());
    }
    return pieces.join(QLatin1Char('\t')).toLatin1();
}

QByteArray CnapAnswer::cfg(const DeviceIdentity &identity) {
    return (identity.cfgVer + QLatin1Char(' ') + identity.hwdevtype).toLatin1();
}

std::optional<QByteArray> CnapAnswer::toCfg(const DeviceIdentity &identity, const CnapFaults &faults) {
    if (faults.cfgSilent) {
        return std::nullopt;
    }
    return faults.misparse ? QByteArray(misparseText) : cfg(identity);
}

} // namespace sim
