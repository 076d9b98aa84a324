#pragma once

#include <QByteArray>
#include <QString>

namespace sim {

// How a simulated device serves and takes its configuration file; the defaults behave.
struct ConfigFaults {
    // The file name that the save page links; any text, also one a client must refuse.
    QString fileName = QStringLiteral("dev.cfg");
    // Leaves the link off the save page.
    bool noFileName = false;
    // Set: the file's own path answers 302 to this location instead of serving it.
    QByteArray fileRedirect;
    int uploadStatus = 302;
    // The upload's answer does not link the page of a successful upload.
    bool uploadWithoutOkLink = false;
    // Entering the bootloader puts the factory file back, as an update that resets the settings
    // does: only a restore brings the device's own configuration back.
    bool forgottenInBootloader = false;
};

} // namespace sim
