#pragma once

#include <QNetworkProxy>

namespace testing_support {

// Sets the application's proxy for one test and puts the previous one back afterwards.
class ApplicationProxy {
public:
    explicit ApplicationProxy(const QNetworkProxy &proxy) : previous_(QNetworkProxy::applicationProxy()) {
        QNetworkProxy::setApplicationProxy(proxy);
    }
    ~ApplicationProxy() { QNetworkProxy::setApplicationProxy(previous_); }

    ApplicationProxy(const ApplicationProxy &) = delete;
    ApplicationProxy &operator=(const ApplicationProxy &) = delete;

    // A SOCKS5 proxy on a loopback address where nothing listens: whatever goes through it fails.
    static QNetworkProxy unreachable() {
        return QNetworkProxy(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), 9);
    }

private:
    QNetworkProxy previous_;
};

} // namespace testing_support
