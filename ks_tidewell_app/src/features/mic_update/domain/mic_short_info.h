#pragma once

#include <QString>

namespace tidewell {

// A microphone as a scan finds it.
struct MicShortInfo {
    QString name;
    // The model key of the version banner.
    QString model;
    // The product map's display name of the model, "n/a" when its entry has none.
    QString productName;
    QString version;
    QString pid;
    QString ipei;

    bool operator==(const MicShortInfo &) const = default;
};

} // namespace tidewell
