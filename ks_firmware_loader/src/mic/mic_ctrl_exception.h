#pragma once

#include "ks_firmware_loader/src/async/exceptions.h"

namespace ks {

// A console command of the microphone that failed; its text form is its bare message, in which
// callers look for "timeout".
class MicCtrlException : public Exception {
public:
    using Exception::Exception;
    QString toString() const override;
};

} // namespace ks
