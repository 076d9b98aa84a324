#pragma once

#include <QString>

namespace ks {

// The steps of a microphone's update, in order.
enum class MicrophoneUpdateStep {
    running,
    updateMode,
    downloading,
    failure,
};

// "MicrophoneUpdateStep.<name>".
QString toString(MicrophoneUpdateStep step);

} // namespace ks
