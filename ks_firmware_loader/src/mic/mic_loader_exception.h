#pragma once

#include "ks_firmware_loader/src/async/exceptions.h"

namespace ks {

// A microphone update that the microphone refused: a precondition, or a status other than ok.
class MicLoaderException : public Exception {
public:
    using Exception::Exception;
};

} // namespace ks
