#pragma once

#include "tools/mic_sim/src/mic_state.h"

#include <QString>

namespace micsim {

// The microphone's console: the reply text to one command line, with the command's effect on
// the state. Lines of a reply end with CR LF.
class ConsoleResponder {
public:
    explicit ConsoleResponder(MicState &state) : state_(state) {}

    QString reply(const QString &line);
    // The directory listing of "flash filesys dir".
    QString directoryListing() const;

private:
    QString rename(const QString &argument);
    QString watchdog(const QString &argument);
    QString toggleRegistration();

    MicState &state_;
};

} // namespace micsim
