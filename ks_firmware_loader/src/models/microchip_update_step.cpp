/*
 * Gives each network update step its text form, "MicrochipUpdateStep." followed by the step's
 * name, through a switch that spells out every named step.
 */
#include "ks_firmware_loader/src/models/microchip_update_step.h"

namespace ks {

namespace {

QString name(MicrochipUpdateStep step) {
    switch (step) {
    case MicrochipUpdateStep::running: return QStringLiteral("running");
    case MicrochipUpdateStep::resetRun: return QStringLiteral("resetRun");
    case MicrochipUpdateStep::bootloader: return QStringLiteral("bootloader");
    case MicrochipUpdateStep::uploading: return QStringLiteral("uploading");
    case MicrochipUpdateStep::waiting: return QStringLiteral("waiting");
    case MicrochipUpdateStep::configuration: return QStringLiteral("configuration");
    case MicrochipUpdateStep::failure: return QStringLiteral("failure");
    case MicrochipUpdateStep::connectionTimeout: return QStringLiteral("connectionTimeout");
    }
    // A value outside the named steps, such as one cast from an integer, falls through the switch
    // and shows as its number: step 9 gives "MicrochipUpdateStep.9".
    return QString::number(static_cast<int>(step));
}

} // namespace

QString toString(MicrochipUpdateStep step) { return QStringLiteral("MicrochipUpdateStep.") + name(step); }

} // namespace ks
