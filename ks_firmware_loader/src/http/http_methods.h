#pragma once

#include "ks_firmware_loader/src/http/http_client.h"

#include <QCoro/QCoroTask>
#include <QHostAddress>

#include <functional>
#include <optional>

namespace ks {

// The settings of the online probe; name them before the call.
struct OnlineProbeOptions {
    static constexpr int kAttempts = 40;

    // Called before every attempt with the attempts left, from attempts down to 1.
    std::function<void(int)> onAttempt;
    int attempts = kAttempts;
    // The connect time-out is also the shortest time an attempt takes before the next one.
    HttpRequestOptions request;
};

// The device library's requests to a device's own web server on port 80. Each call has its
// own client and closes it when it ends. Cancelling a call's token fails it with
// CancelledException.
class DeviceHttpMethods {
public:
    // Switches the device into its network bootloader; fails with "Cannot reach device"
    // unless the device confirms with 302 to "/cfg/resetbl.htm"; the body is not read. The
    // access value is a secret: it goes into the request body and nowhere else.
    static QCoro::Task<> triggerBootloader(QHostAddress address, QString accessValue, HttpRequestOptions options);

    // True once GET / answers 200, the body unread; another status, or an answer that is not
    // HTTP, ends the probe with false at once. Only time-outs and connection errors lead to
    // another attempt, and an attempt that fails sooner waits out its connect time-out first, so
    // a device that refuses connections while it restarts has the whole span of the attempts
    // to come back.
    static QCoro::Task<bool> isOnline(QHostAddress address, OnlineProbeOptions options);

    // The CfgVersion of the information page, or none when it has none or it does not parse.
    // Fails with "response code: <status> received from <address>" for a status other than 200.
    static QCoro::Task<std::optional<qint64>> getConfigVersionFromInfoPage(QHostAddress address,
                                                                           HttpRequestOptions options);
};

} // namespace ks
