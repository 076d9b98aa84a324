#pragma once

#include "ks_firmware_loader/src/http/http_client.h"

#include <QCoro/QCoroTask>
#include <QHostAddress>

#include <functional>
#include <optional>

namespace ks {

// The device library's requests to a device's own web server on port 80. Each call has its
// own client and closes it when it ends.
class DeviceHttpMethods {
public:
    static constexpr int kOnlineAttempts = 40;

    // Switches the device into its network bootloader; fails with "Cannot reach device"
    // unless the device confirms with 302 to "/cfg/resetbl.htm". The access value is a secret:
    // it goes into the request body and nowhere else.
    static QCoro::Task<> triggerBootloader(QHostAddress address, QString accessValue, HttpTimeouts timeouts = {});

    // True once GET / answers 200. Another status ends the probe with false at once; only
    // time-outs and connection errors lead to another attempt. attemptCallback gets the
    // attempts left before each attempt. Never fails.
    static QCoro::Task<bool> isOnline(QHostAddress address, std::function<void(int)> attemptCallback,
                                      int attempts = kOnlineAttempts, HttpTimeouts timeouts = {});

    // The CfgVersion of the information page, or none when it has none or it does not parse.
    // Fails with "response code: <status> received from <address>" for a status other than 200.
    static QCoro::Task<std::optional<qint64>> getConfigVersionFromInfoPage(QHostAddress address,
                                                                           HttpTimeouts timeouts = {});
};

} // namespace ks
