#include "ks_firmware_loader/src/http/http_methods.h"

#include "ks_firmware_loader/src/http/device_url.h"
#include "ks_firmware_loader/src/text/ecma_regex.h"
#include "ks_firmware_loader/src/text/parse_integer.h"

#include <QStringDecoder>

namespace ks {

namespace {

const QByteArray kTriggerPath = "/update.cgi";
const QByteArray kTriggerBodyPrefix = "BLFirmwareEnableUpdate=1&enablefw=on&BLFirmwareUpdateKey=";
const QByteArray kTriggerConfirmedLocation = "/cfg/resetbl.htm";
constexpr int kTriggerConfirmedStatus = 302;
const QString kInfoPagePath = QStringLiteral("/cfg/info.htm");
const QString kCfgVersionPattern = QStringLiteral(R"re(CfgVersion\s*=\s*"(.*?)")re");

QString utf8Text(const QByteArray &body) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(body);
    if (decoder.hasError()) {
        throw Exception(QStringLiteral("Page is not valid UTF-8"));
    }
    return text;
}

} // namespace

QCoro::Task<> DeviceHttpMethods::triggerBootloader(QHostAddress address, QString accessValue, HttpTimeouts timeouts) {
    const QByteArray body = kTriggerBodyPrefix + accessValue.toUtf8();
    HttpRequest request{"POST",
                        deviceUrl(address, QString::fromLatin1(kTriggerPath)),
                        {{"Host", address.toString().toLatin1()},
                         {"Content-Type", "application/x-www-form-urlencoded"},
                         {"Content-Length", QByteArray::number(body.size())}},
                        body};
    bool confirmed = false;
    try {
        HttpClient client(timeouts);
        const HttpResponse response = co_await client.send(std::move(request));
        confirmed = response.status == kTriggerConfirmedStatus &&
                    response.header("location") == std::optional<QByteArray>(kTriggerConfirmedLocation);
    } catch (const Exception &) {
        confirmed = false;
    }
    if (!confirmed) {
        throw Exception(QStringLiteral("Cannot reach device"));
    }
}

QCoro::Task<bool> DeviceHttpMethods::isOnline(QHostAddress address, std::function<void(int)> attemptCallback,
                                              int attempts, HttpTimeouts timeouts) {
    for (int attemptsLeft = attempts; attemptsLeft > 0; --attemptsLeft) {
        attemptCallback(attemptsLeft);
        try {
            HttpClient client(timeouts);
            HttpRequest request{"GET", deviceUrl(address, QStringLiteral("/")), {}, {}};
            const HttpResponse response = co_await client.send(std::move(request));
            co_return response.status == 200;
        } catch (const HttpTimeoutError &) {
            // Not reached yet: the next attempt follows at once.
        } catch (const HttpSocketError &) {
            // Refused or reset while it restarts: the next attempt follows at once.
        } catch (const Exception &) {
            co_return false;
        }
    }
    co_return false;
}

QCoro::Task<std::optional<qint64>> DeviceHttpMethods::getConfigVersionFromInfoPage(QHostAddress address,
                                                                                   HttpTimeouts timeouts) {
    HttpClient client(timeouts);
    HttpRequest request{"GET", deviceUrl(address, kInfoPagePath), {}, {}};
    const HttpResponse response = co_await client.send(std::move(request));
    if (response.status != 200) {
        throw Exception(QStringLiteral("response code: %1 received from %2")
                            .arg(QString::number(response.status), address.toString()));
    }
    const QRegularExpressionMatch match = EcmaRegex(kCfgVersionPattern).match(utf8Text(response.body));
    co_return parseInteger(match.hasMatch() ? match.capturedView(1) : QStringView());
}

} // namespace ks
