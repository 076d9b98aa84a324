#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace tidewell {

// What the microphone services read from the product map: the display name of a model.
class MicProductNames {
public:
    virtual ~MicProductNames() = default;

    // The "displayName" of the model's entry under "deviceName", or none when the entry has
    // none. Fails when the map cannot be read or has no entry for the model. Reads the map
    // anew at each call.
    virtual QCoro::Task<std::optional<QString>> displayNameOf(QString model) const = 0;
};

} // namespace tidewell
