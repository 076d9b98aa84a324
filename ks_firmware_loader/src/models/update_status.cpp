/*
 * Writes a status line. std::visit calls the toString that matches whichever step type the variant
 * holds.
 */
#include "ks_firmware_loader/src/models/update_status.h"

namespace ks {

QString UpdateStatus::toString() const {
    const QString step = std::visit([](auto value) { return ks::toString(value); }, state_);
    QString text = QStringLiteral("Target: %1, State: %2").arg(target(), step);
    // Attempts are appended only when they are set: ", Attempts: (3)".
    if (attempts_) {
        text += QStringLiteral(", Attempts: (%1)").arg(*attempts_);
    }
    return text;
}

} // namespace ks
