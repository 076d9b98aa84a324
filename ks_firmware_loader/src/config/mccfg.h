#pragma once

#include "ks_firmware_loader/src/http/http_client.h"
#include "ks_firmware_loader/src/logging/logger.h"
#include "ks_firmware_loader/src/models/config_file.h"

#include <QCoro/QCoroTask>
#include <QHostAddress>

#include <chrono>

namespace ks {

// Downloads and uploads a device's configuration file over its web server on port 80. Holds no
// connection, so any number of operations may run at once.
class MCCFG {
public:
    static constexpr HttpTimeouts kTimeouts{std::chrono::seconds(5), std::chrono::seconds(60)};

    // Without a logger nothing is logged.
    explicit MCCFG(Logger *logger = nullptr);

    // The file that the device's save page names; fails with "Name not found" (also for a name
    // that would leave its path segment), or with the HTTP client's error.
    QCoro::Task<ConfigFile> dump(QHostAddress address, HttpTimeouts timeouts = kTimeouts) const;

    // Succeeds only on a 302 whose body links "/cfg/uploadok.htm"; fails with "Upload failed"
    // for another 302 and with the HTTP client's error for any other status.
    QCoro::Task<> upload(QHostAddress address, ConfigFile file, HttpTimeouts timeouts = kTimeouts) const;

    // The file name that the device's save page offers.
    static QCoro::Task<QString> getFilename(QHostAddress address, HttpTimeouts timeouts = kTimeouts);

private:
    QCoro::Task<ConfigFile> download(QHostAddress address, HttpTimeouts timeouts) const;
    QCoro::Task<HttpResponse> post(QHostAddress address, ConfigFile file, HttpTimeouts timeouts) const;
    void log(LogLevel level, const QString &message) const;

    Logger *logger_;
    HttpHook hook_;
};

} // namespace ks
