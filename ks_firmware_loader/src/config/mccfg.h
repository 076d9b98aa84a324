#pragma once

#include "ks_firmware_loader/src/http/http_client.h"
#include "ks_firmware_loader/src/logging/logger.h"
#include "ks_firmware_loader/src/models/config_file.h"

#include <QCoro/QCoroTask>
#include <QHostAddress>

#include <chrono>

namespace ks {

// The settings of one configuration transfer; name them before the call.
struct MccfgOptions {
    // A configuration file may take a while to be written or read on the device.
    static constexpr HttpTimeouts kTimeouts{std::chrono::seconds(5), std::chrono::seconds(60)};

    HttpTimeouts timeouts = kTimeouts;
    // Cancelling aborts the transfer; it then fails with CancelledException, which is not logged.
    CancelToken cancel;
};

// Downloads and uploads a device's configuration file over its web server on port 80. Holds no
// connection, so any number of operations may run at once.
class MCCFG {
public:
    explicit MCCFG(Logger &logger = Logger::silent());

    // The file that the device's save page names; fails with "Name not found" (also for a name
    // that could leave its folder), or with the HTTP client's error, also for a file cut short.
    QCoro::Task<ConfigFile> dump(QHostAddress address, MccfgOptions options) const;

    // Succeeds only on a 302 whose body links "/cfg/uploadok.htm"; fails with "Upload failed"
    // for another 302 and with the HTTP client's error for any other status.
    QCoro::Task<> upload(QHostAddress address, ConfigFile file, MccfgOptions options) const;

    // The file name that the device's save page offers; it may name a folder ("cfg/dev.cfg").
    static QCoro::Task<QString> getFilename(QHostAddress address, MccfgOptions options);

private:
    QCoro::Task<ConfigFile> download(QHostAddress address, MccfgOptions options) const;
    QCoro::Task<HttpResponse> post(QHostAddress address, ConfigFile file, MccfgOptions options) const;

    Logger *logger_;
    HttpHook hook_;
};

} // namespace ks
