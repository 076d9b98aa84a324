#pragma once

#include "ks_firmware_loader/src/async/exceptions.h"

namespace tidewell {

// A store that cannot be opened, or an operation of the store that failed.
class StoreException : public ks::Exception {
public:
    using ks::Exception::Exception;
};

} // namespace tidewell
