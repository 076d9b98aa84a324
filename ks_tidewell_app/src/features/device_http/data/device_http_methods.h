#pragma once

#include "ks_firmware_loader/src/http/http_options.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace tidewell {

class DeviceDB;

// The settings of an online check; name them before the call.
struct DeviceOnlineCheckOptions {
    static constexpr std::chrono::milliseconds kConnectTimeout{3000};

    // Called before each try with the tries left, from the attempts given down to 1.
    std::function<void(int)> callback;
    // The connect time-out is also the shortest time a failed try takes before the next one.
    ks::HttpRequestOptions request{{kConnectTimeout, ks::HttpTimeouts::kShortExchange}, {}};
};

// The settings of a rename; name them before the call.
struct DeviceRenameOptions {
    static constexpr std::chrono::milliseconds kConnectTimeout{10000};

    ks::HttpRequestOptions request{{kConnectTimeout, ks::HttpTimeouts::kShortExchange}, {}};
};

// The application's requests to a listed device's web server on port 80: an online check and a
// rename. Each call has its own client, closed when the call ends. Neither changes the device;
// the calls copy what they need from it at once, so the record may change meanwhile.
class DeviceHttpMethods {
public:
    static inline const QString kRenameFailed = QStringLiteral("Rename failed");

    // Whether GET / answers 200, trying up to `attempts` times; the status decides and the body
    // is not read. Another status gives false at once; only time-outs and connection errors
    // lead to another try, and a try that failed sooner first waits out its connect time-out,
    // so a restarting device that refuses connections has the whole span of the tries to come
    // back. Never fails, but for CancelledException when the options' token is cancelled.
    static QCoro::Task<bool> isOnline(const DeviceDB &device, int attempts, DeviceOnlineCheckOptions options);

    // Posts the name to the device's rename path; the status and location decide and the body
    // is not read. Fails with "Rename failed" when the device has no rename path (nothing is
    // sent) or the answer is neither 302 nor 200 nor a redirect to "/cfg/about.htm"; with
    // ArgumentError for a name outside ISO-8859-1; with the network error when the device is
    // not reached. Nothing is retried.
    static QCoro::Task<> setDeviceName(const DeviceDB &device, QString name, DeviceRenameOptions options);

    // "DeviceName=" and the name's ISO-8859-1 bytes as they are: devices take the body verbatim,
    // so an encoded name would be stored encoded.
    static QByteArray renameBody(const QString &name);

private:
    static QCoro::Task<bool> checkOnline(QHostAddress address, int attempts, DeviceOnlineCheckOptions options);
    static QCoro::Task<> postName(QHostAddress address, std::optional<QString> renameApi, QString name,
                                  DeviceRenameOptions options);
};

} // namespace tidewell
