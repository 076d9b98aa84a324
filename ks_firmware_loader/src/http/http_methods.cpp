/*
 * Makes the three device requests: the bootloader trigger, the online probe, and the reading of
 * the configuration version from the info page. Each call builds an HttpRequest to the device
 * address and sends it through an HttpClient made for that call. It then turns the status, a
 * header or the page text into its result. The probe repeats probeOnce, which sorts each outcome
 * into online, offline or try again. restOf and sleepFor set the pace of the attempts.
 * Cancellation is rethrown throughout rather than turned into a result.
 */
#include "ks_firmware_loader/src/http/http_methods.h"

#include "ks_firmware_loader/src/async/sleep.h"
#include "ks_firmware_loader/src/http/device_url.h"
#include "ks_firmware_loader/src/text/ecma_regex.h"
#include "ks_firmware_loader/src/text/parse_integer.h"

#include <QStringDecoder>

#include <algorithm>

namespace ks {

namespace {

const QByteArray kTriggerPath = "/update.cgi";
const QByteArray kTriggerBodyPrefix = "BLFirmwareEnableUpdate=1&enablefw=on&BLFirmwareUpdateKey=";
const QByteArray kTriggerConfirmedLocation = "/cfg/resetbl.htm";
constexpr int kTriggerConfirmedStatus = 302;
constexpr int kOnlineStatus = 200;
constexpr int kInfoPageStatus = 200;
const QString kInfoPagePath = QStringLiteral("/cfg/info.htm");
const QString kCfgVersionPattern = QStringLiteral(R"re(CfgVersion\s*=\s*"(.*?)")re");

using Clock = std::chrono::steady_clock;

QString utf8Text(const QByteArray &body) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(body);
    if (decoder.hasError()) {
        throw Exception(QStringLiteral("Page is not valid UTF-8"));
    }
    return text;
}

// The probe's answer, or none when the device was not reached and another attempt may follow.
QCoro::Task<std::optional<bool>> probeOnce(HttpRequest request, HttpRequestOptions options) {
    HttpClient client(options);
    // Only the head is read, so the probe ends as soon as the status is known.
    client.setAnswerPart(HttpAnswerPart::head);
    try {
        const HttpResponse response = co_await client.send(request);
        co_return response.status == kOnlineStatus;
    } catch (const CancelledException &) {
        // Cancellation is rethrown before the broader clauses below can catch it.
        throw;
    } catch (const HttpTimeoutError &) {
        co_return std::nullopt;
    } catch (const HttpSocketError &) {
        // Refused or reset while it restarts.
        co_return std::nullopt;
    } catch (const Exception &) {
        // Any other failure, such as an answer that is not HTTP, ends the probe with false instead
        // of starting another attempt.
        co_return false;
    }
}

// What is left of an attempt's time; nothing once it has run out.
std::chrono::milliseconds restOf(Clock::time_point attemptEnd) {
    // Rounded up, so a wait never ends before attemptEnd, and clamped at zero once the time is
    // spent. With a 3000 ms time-out and a refusal after 20 ms, 2980 ms are left.
    return std::max(std::chrono::ceil<std::chrono::milliseconds>(attemptEnd - Clock::now()),
                    std::chrono::milliseconds(0));
}

} // namespace

QCoro::Task<> DeviceHttpMethods::triggerBootloader(QHostAddress address, QString accessValue,
                                                   HttpRequestOptions options) {
    // The access value is appended as UTF-8 bytes as it stands, and the Content-Length below
    // counts those same bytes.
    const QByteArray body = kTriggerBodyPrefix + accessValue.toUtf8();
    const HttpRequest request{"POST",
                              deviceUrl(address, QString::fromLatin1(kTriggerPath)),
                              {{"Host", address.toString().toLatin1()},
                               {"Content-Type", "application/x-www-form-urlencoded"},
                               {"Content-Length", QByteArray::number(body.size())}},
                              body};
    bool confirmed = false;
    try {
        HttpClient client(options);
        client.setAnswerPart(HttpAnswerPart::head);
        const HttpResponse response = co_await client.send(request);
        // The location is compared exactly, so "/cfg/resetbl.htm?x" does not confirm, and neither
        // does a 200.
        confirmed = response.status == kTriggerConfirmedStatus &&
                    response.header("location") == std::optional<QByteArray>(kTriggerConfirmedLocation);
    } catch (const CancelledException &) {
        throw;
    } catch (const Exception &) {
        // Any failure other than cancellation, a time-out included, ends in the same error as an
        // answer that does not confirm.
        confirmed = false;
    }
    if (!confirmed) {
        throw Exception(QStringLiteral("Cannot reach device"));
    }
}

QCoro::Task<bool> DeviceHttpMethods::isOnline(QHostAddress address, OnlineProbeOptions options) {
    const HttpRequest request{"GET", deviceUrl(address, QStringLiteral("/")), {}, {}};
    // attemptsLeft counts down, so with the default onAttempt sees 40, 39, down to 1; zero
    // attempts returns false at once.
    for (int attemptsLeft = options.attempts; attemptsLeft > 0; --attemptsLeft) {
        if (options.onAttempt) {
            options.onAttempt(attemptsLeft);
        }
        // A refusal comes back at once; the next attempt still waits out this one's connect time-out.
        const Clock::time_point attemptEnd = Clock::now() + options.request.timeouts.connect;
        const std::optional<bool> answer = co_await probeOnce(request, options.request);
        if (answer) {
            co_return *answer;
        }
        // There is no wait after the last attempt. With 40 attempts of 3000 ms and a device that
        // refuses at once, the probe lasts about 117 s.
        if (attemptsLeft > 1) {
            const std::chrono::milliseconds rest = restOf(attemptEnd);
            co_await sleepFor(rest, options.request.cancel, Qt::PreciseTimer);
        }
    }
    co_return false;
}

QCoro::Task<std::optional<qint64>> DeviceHttpMethods::getConfigVersionFromInfoPage(QHostAddress address,
                                                                                   HttpRequestOptions options) {
    HttpClient client(options);
    const HttpRequest request{"GET", deviceUrl(address, kInfoPagePath), {}, {}};
    const HttpResponse response = co_await client.send(request);
    // Unlike the other two calls, this one reads the body in full, because the version is in the
    // page text.
    if (response.status != kInfoPageStatus) {
        throw Exception(QStringLiteral("response code: %1 received from %2")
                            .arg(QString::number(response.status), address.toString()));
    }
    // The lazy capture takes the first quoted value after CfgVersion; a body that is not valid
    // UTF-8 fails here with Exception.
    const QRegularExpressionMatch match = EcmaRegex(kCfgVersionPattern).match(utf8Text(response.body));
    // Without a match an empty view is passed on, and the declaration gives none for that case.
    co_return parseInteger(match.hasMatch() ? match.capturedView(1) : QStringView());
}

} // namespace ks
