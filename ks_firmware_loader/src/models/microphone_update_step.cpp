/*
 * Gives each microphone update step its text form, "MicrophoneUpdateStep." followed by the step's
 * name, through a switch over the four named steps.
 */
#include "ks_firmware_loader/src/models/microphone_update_step.h"

namespace ks {

namespace {

QString name(MicrophoneUpdateStep step) {
    switch (step) {
    case MicrophoneUpdateStep::running: return QStringLiteral("running");
    case MicrophoneUpdateStep::updateMode: return QStringLiteral("updateMode");
    case MicrophoneUpdateStep::downloading: return QStringLiteral("downloading");
    case MicrophoneUpdateStep::failure: return QStringLiteral("failure");
    }
    // A value outside the named steps shows as its number: step 7 gives "MicrophoneUpdateStep.7".
    return QString::number(static_cast<int>(step));
}

} // namespace

QString toString(MicrophoneUpdateStep step) { return QStringLiteral("MicrophoneUpdateStep.") + name(step); }

} // namespace ks
