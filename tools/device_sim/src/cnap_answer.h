#pragma once

#include "tools/device_sim/src/cnap_faults.h"
#include "tools/device_sim/src/device_identity.h"

#include <QByteArray>

#include <optional>

namespace sim {

// The text a device answers to one CNAP query, or none when it stays silent.
class CnapAnswer {
public:
    static constexpr const char *whoQuery = "#WHO[];";
    static constexpr const char *cfgQuery = "#CFG[G0];";
    static constexpr const char *misparseText = "#ERR[MISPARSE];";

    static std::optional<QByteArray> to(const QByteArray &query, const DeviceIdentity &identity,
                                        const CnapFaults &faults);
    static QByteArray who(const DeviceIdentity &identity, std::optional<int> pieceCount = std::nullopt);
    static QByteArray cfg(const DeviceIdentity &identity);

private:
    static std::optional<QByteArray> toCfg(const DeviceIdentity &identity, const CnapFaults &faults);
};

} // namespace sim
