#pragma once

#include "ks_firmware_loader/src/async/exceptions.h"

#include <exception>
#include <vector>

namespace tidewell {

// The failures of operations that ran side by side and were all awaited; its message names
// how many failed and gives each one's text form, in the order the operations were started.
class ParallelWaitError : public ks::Exception {
public:
    ParallelWaitError(std::vector<std::exception_ptr> errors, int operations);

    const std::vector<std::exception_ptr> &errors() const { return errors_; }

private:
    std::vector<std::exception_ptr> errors_;
};

} // namespace tidewell
