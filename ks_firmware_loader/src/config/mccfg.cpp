/*
 * Moves a device's configuration file over HTTP. A download first fetches the save page to learn
 * the file's name, then GETs that file with the query "save". An upload posts the file as a
 * multipart form and judges the reply by its body. Each request gets its own HttpClient from the
 * options' timeouts and cancel token. The shared hook is set on the file transfers but not on the
 * save-page look-up. dump logs an error before rethrowing it, except a cancel; post logs the HTTP
 * client's errors.
 */
#include "ks_firmware_loader/src/config/mccfg.h"

#include "ks_firmware_loader/src/config/save_page.h"
#include "ks_firmware_loader/src/http/device_url.h"
#include "ks_firmware_loader/src/http/multipart_form.h"
#include "ks_firmware_loader/src/http/uri_logging_hook.h"
#include "ks_firmware_loader/src/logging/local_timestamp.h"
#include "ks_firmware_loader/src/text/address_text.h"

namespace ks {

namespace {

const QString kSavePagePath = QStringLiteral("/cfg/saveload.htm");
const QString kSaveQuery = QStringLiteral("save");
const QString kUploadPath = QStringLiteral("/upload.cgi");
const QByteArray kUploadOkLink = "/cfg/uploadok.htm";
// Names this client to the device; the same for every upload.
const QByteArray kClientName = "ktw";
// allowDownload follows at most this many redirects.
constexpr int kMaxRedirects = 5;
// The device answers an upload with this redirect; post accepts no other status.
constexpr int kUploadAnsweredStatus = 302;

// Every request of one operation carries the same cancel token, so one cancel aborts them all.
HttpRequestOptions requestOptions(const MccfgOptions &options) { return {options.timeouts, options.cancel}; }

void allowDownload(HttpClient &client) {
    client.setRedirectLimit(kMaxRedirects);
    // Statuses outside 200 to 299 fail the request.
    client.setAcceptedStatus([](int status) { return status >= 200 && status <= 299; });
}

MultipartForm createFormData(const QByteArray &bytes) {
    MultipartForm form;
    // The device receives the client name, the local time of the upload, and the file itself as an
    // octet stream.
    form.addText("name", kClientName);
    form.addText("date", localTimestamp(std::chrono::system_clock::now()).toUtf8());
    form.addBytes("file", bytes, "application/octet-stream");
    return form;
}

HttpHeaders uploadHeaders(const MultipartForm &form, const QByteArray &body) {
    // Content-Length is the size of the body built in advance, so the same bytes go out as the
    // request body.
    return {{"Accept", "*/*"},
            {"Cache-Control", "no-cache"},
            {"Accept-Encoding", "gzip, deflate, br"},
            {"Connection", "keep-alive"},
            {"Content-Type", form.contentType()},
            {"Content-Length", QByteArray::number(body.size())}};
}

} // namespace

MCCFG::MCCFG(Logger &logger) : logger_(&logger), hook_(uriLoggingHook(logger)) {}

QCoro::Task<ConfigFile> MCCFG::dump(QHostAddress address, MccfgOptions options) const {
    try {
        // Errors from both the name look-up and the file request reach the handlers below.
        ConfigFile file = co_await download(address, options);
        co_return file;
    } catch (const CancelledException &) {
        throw;
    } catch (const Exception &error) {
        logger_->severe(error.toString());
        throw;
    } catch (const ProgrammingError &error) {
        logger_->severe(error.toString());
        throw;
    }
}

QCoro::Task<ConfigFile> MCCFG::download(QHostAddress address, MccfgOptions options) const {
    // The name may hold folders, as in "cfg/dev.cfg"; deviceFileUrl builds the file's URL from it.
    const QString name = co_await getFilename(address, options);
    QUrl url = deviceFileUrl(address, name);
    url.setQuery(kSaveQuery);
    logger_->info(QStringLiteral("Requesting ") + deviceUrlText(url));

    HttpClient client(requestOptions(options));
    allowDownload(client);
    // Only the file request runs through the hook; the save-page request in getFilename has none.
    client.setHook(hook_);
    const HttpRequest request{"GET", url, {}, {}};
    const HttpResponse response = co_await client.send(request);
    logger_->info(QStringLiteral("Cfg download successful (%1)").arg(describeAddress(address)));
    co_return ConfigFile(response.body);
}

QCoro::Task<QString> MCCFG::getFilename(QHostAddress address, MccfgOptions options) {
    std::optional<QString> name;
    try {
        HttpClient client(requestOptions(options));
        allowDownload(client);
        const HttpRequest request{"GET", deviceUrl(address, kSavePagePath), {}, {}};
        const HttpResponse response = co_await client.send(request);
        // fileNameOnSavePage gives none for a page without the link or with an unsafe name; both
        // end as "Name not found" below.
        name = fileNameOnSavePage(QString::fromLatin1(response.body));
    } catch (const CancelledException &) {
        throw;
    } catch (const Exception &) {
        name.reset();
    }
    if (!name) {
        throw Exception(QStringLiteral("Name not found"));
    }
    co_return *name;
}

QCoro::Task<> MCCFG::upload(QHostAddress address, ConfigFile file, MccfgOptions options) const {
    const HttpResponse response = co_await post(address, file, options);
    // The body is logged before the check, so a refused upload's reply is still in the log.
    logger_->config(QString::fromUtf8(response.body));
    // A 302 is not enough for success: only a body linking the ok page counts.
    if (!response.body.contains(kUploadOkLink)) {
        throw Exception(QStringLiteral("Upload failed"));
    }
    logger_->info(QStringLiteral("Upload successful (%1)").arg(describeAddress(address)));
}

QCoro::Task<HttpResponse> MCCFG::post(QHostAddress address, ConfigFile file, MccfgOptions options) const {
    HttpClient client(requestOptions(options));
    client.setAcceptedStatus([](int status) { return status == kUploadAnsweredStatus; });
    client.setHook(hook_);
    const MultipartForm form = createFormData(file.bytes());
    const QByteArray body = form.body();
    logger_->info(QStringLiteral("Uploading cfg to device on %1").arg(describeAddress(address)));
    const HttpRequest request{"POST", deviceUrl(address, kUploadPath), uploadHeaders(form, body), body};
    try {
        co_return co_await client.send(request);
    } catch (const HttpConnectTimeoutError &error) {
        logger_->fine(error.toString());
        throw;
    } catch (const HttpTimeoutError &error) {
        logger_->warning(error.toString());
        throw;
    } catch (const HttpSocketError &error) {
        logger_->warning(error.toString());
        throw;
    } catch (const HttpProtocolError &error) {
        logger_->warning(error.toString());
        throw;
    } catch (const HttpStatusError &error) {
        logger_->warning(error.toString());
        throw;
    }
}

} // namespace ks
