/*
 * Sends a listed device's online check and rename over HTTP. The public calls copy the device's ip
 * and rename path into coroutines that take them by value, so the record is not held once the call
 * returns. The online check repeats tryOnce, which reads only the answer's head and sorts errors
 * into a retry or a final answer, and paces the tries by the connect time-out. The rename sends
 * one form POST and judges it by status and location.
 */
#include "ks_tidewell_app/src/features/device_http/data/device_http_methods.h"

#include "ks_tidewell_app/src/features/database/domain/device_db.h"

#include "ks_firmware_loader/src/async/cancellation.h"
#include "ks_firmware_loader/src/async/sleep.h"
#include "ks_firmware_loader/src/http/device_url.h"
#include "ks_firmware_loader/src/http/http_client.h"
#include "ks_firmware_loader/src/text/latin1.h"

namespace tidewell {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kOnlineStatus = 200;
const QString kOnlinePath = QStringLiteral("/");
const QByteArray kNameField = "DeviceName=";
const QByteArray kAboutPage = "/cfg/about.htm";

bool isRenamed(const ks::HttpResponse &response) {
    constexpr int kFound = 302;
    constexpr int kOk = 200;
    // A redirect to the about page counts whatever its status.
    return response.status == kFound || response.status == kOk ||
           response.header("location") == std::optional<QByteArray>(kAboutPage);
}

// The rename path as the product map gives it: a question mark starts the query.
QUrl renameUrl(const QHostAddress &address, const QString &renameApi) {
    // For "/set.cgi?a=1" the path is "/set.cgi" and the query "a=1"; with no question mark the
    // whole text is the path.
    const qsizetype question = renameApi.indexOf(u'?');
    QUrl url = ks::deviceUrl(address, question < 0 ? renameApi : renameApi.left(question));
    if (question >= 0) {
        url.setQuery(renameApi.mid(question + 1));
    }
    return url;
}

// The answer of one try, or none when the device was not reached. The status alone decides.
QCoro::Task<std::optional<bool>> tryOnce(ks::HttpRequest request, ks::HttpRequestOptions options) {
    ks::HttpClient client(options);
    client.setAnswerPart(ks::HttpAnswerPart::head);
    try {
        const ks::HttpResponse response = co_await client.send(request);
        // Any status that arrives gives a final answer: 200 gives true, every other status false.
        co_return response.status == kOnlineStatus;
    } catch (const ks::CancelledException &) {
        throw;
    } catch (const ks::HttpTimeoutError &) {
        co_return std::nullopt;
    } catch (const ks::HttpSocketError &) {
        co_return std::nullopt;
    } catch (const ks::Exception &) {
        // Other errors of the library end the checks with false rather than another try.
        co_return false;
    } catch (const ks::ProgrammingError &) {
        co_return false;
    }
}

} // namespace

QCoro::Task<bool> DeviceHttpMethods::isOnline(const DeviceDB &device, int attempts, DeviceOnlineCheckOptions options) {
    return checkOnline(device.ip, attempts, std::move(options));
}

QCoro::Task<> DeviceHttpMethods::setDeviceName(const DeviceDB &device, QString name, DeviceRenameOptions options) {
    return postName(device.ip, device.renameApi, std::move(name), std::move(options));
}

QByteArray DeviceHttpMethods::renameBody(const QString &name) { return kNameField + ks::latin1::encode(name); }

QCoro::Task<bool> DeviceHttpMethods::checkOnline(QHostAddress address, int attempts, DeviceOnlineCheckOptions options) {
    const ks::HttpRequest request{"GET", ks::deviceUrl(address, kOnlinePath), {}, {}};
    // attempts of 0 or less sends nothing, calls no callback and gives false.
    for (int triesLeft = attempts; triesLeft > 0; --triesLeft) {
        if (options.callback) {
            options.callback(triesLeft);
        }
        // Taken before the try, so the wait after it lasts only what is left: with a 3000 ms
        // connect time-out and a refusal after 40 ms, about 2960 ms.
        const Clock::time_point connectDeadline = Clock::now() + options.request.timeouts.connect;
        const std::optional<bool> answer = co_await tryOnce(request, options.request);
        if (answer) {
            co_return *answer;
        }
        // Rounded up, so a remainder under a millisecond still waits 1 ms rather than none.
        const auto rest = std::chrono::ceil<std::chrono::milliseconds>(connectDeadline - Clock::now());
        if (triesLeft > 1 && rest.count() > 0) {
            co_await ks::sleepFor(rest, options.request.cancel, Qt::PreciseTimer);
        }
    }
    co_return false;
}

QCoro::Task<> DeviceHttpMethods::postName(QHostAddress address, std::optional<QString> renameApi, QString name,
                                          DeviceRenameOptions options) {
    if (!renameApi) {
        throw ks::Exception(kRenameFailed);
    }
    // renameBody fails with ArgumentError for a name outside ISO-8859-1, before any request is
    // made.
    const QByteArray body = renameBody(name);
    // Content-Length is the body's byte count, which is the name's character count plus 11.
    const ks::HttpRequest request{"POST",
                                  renameUrl(address, *renameApi),
                                  {{"Host", address.toString().toLatin1()},
                                   {"Content-Type", "application/x-www-form-urlencoded"},
                                   {"Content-Length", QByteArray::number(body.size())}},
                                  body};
    ks::HttpClient client(options.request);
    // The device has taken the name once it answers; its page after the head is of no use.
    client.setAnswerPart(ks::HttpAnswerPart::head);
    const ks::HttpResponse response = co_await client.send(request);
    if (!isRenamed(response)) {
        throw ks::Exception(kRenameFailed);
    }
}

} // namespace tidewell
