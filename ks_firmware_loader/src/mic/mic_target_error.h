#pragma once

#include "ks_firmware_loader/src/async/exceptions.h"

namespace ks {

// A failure of a microphone's serial link: the port cannot be opened, or the link was lost.
class MicTargetError : public Exception {
public:
    using Exception::Exception;
};

} // namespace ks
