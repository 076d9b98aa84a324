/*
 * Formats the chosen configuration for the verify dialog.
 */
#include "ks_tidewell_app/src/features/configuration/domain/configuration_data.h"

namespace tidewell {

QString ConfigurationData::toString() const {
    // The marker follows the number directly, e.g. revision 12 as a development revision reads
    // "12(dev)".
    const QString dev = info.revision().isDev ? QStringLiteral("(dev)") : QString();
    return QStringLiteral("Filename:\n ") + filename + QStringLiteral(" \n\nDevice hw id:\n ") + info.devTypeId() +
           QStringLiteral("\nConfig version:\n ") + QString::number(info.revision().value) + dev + u'\n';
}

} // namespace tidewell
