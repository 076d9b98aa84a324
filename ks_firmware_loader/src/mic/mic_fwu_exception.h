#pragma once

#include "ks_firmware_loader/src/async/exceptions.h"

namespace ks {

// A reply frame of the microphone that did not come in time; its text form is its message.
class MicFWUException : public Exception {
public:
    using Exception::Exception;
    QString toString() const override;
};

} // namespace ks
