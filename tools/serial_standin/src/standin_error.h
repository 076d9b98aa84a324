#pragma once

#include <string>

namespace standin {

// The calling thread's last error, as the serial library keeps it: a code and its text.
struct LastError {
    int code = 0;
    std::string message;
};

LastError &lastError();

// Records the error and returns the library's failure result.
int fail(int code, const std::string &message);
// The same for the current errno and its text.
int failFromErrno();

} // namespace standin
