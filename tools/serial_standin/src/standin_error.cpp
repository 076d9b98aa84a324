/*
 * Keeps one last error per thread. fail and failFromErrno overwrite it and always return
 * SP_ERR_FAIL, whatever code they record.
 */
#include "tools/serial_standin/src/standin_error.h"

#include <libserialport.h>

#include <cerrno>
#include <cstring>

namespace standin {

LastError &lastError() {
    thread_local LastError error;
    return error;
}

int fail(int code, const std::string &message) {
    lastError() = LastError{code, message};
    return SP_ERR_FAIL;
}

int failFromErrno() {
    const int code = errno;
    return fail(code, std::strerror(code));
}

} // namespace standin
