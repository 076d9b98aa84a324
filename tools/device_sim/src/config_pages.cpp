/*
 * Serves a simulated device's configuration over its web server. The save page links to the file,
 * and the file route returns the stored bytes only when the target ends in "?save". The upload
 * handler replaces the stored bytes with the multipart form's "file" part. addRoutes must run
 * before anything is served, and it keeps a pointer to the server so that setFaults can register
 * the file route again under the current fileName. The configuration starts as
 * defaultConfiguration() and goes back to it on enterBootloader only when forgottenInBootloader is
 * set.
 */
#include "tools/device_sim/src/config_pages.h"

#include "tools/device_sim/src/multipart_form_parser.h"

#include <algorithm>

namespace sim {

namespace {

constexpr int ok = 200;
constexpr int badRequest = 400;
constexpr int notFound = 404;
constexpr int found = 302;
const QByteArray saveQuery = "?save";
const QByteArray uploadOkPage = "/cfg/uploadok.htm";
const QByteArray uploadFailPage = "/cfg/uploadfail.htm";
constexpr int defaultLength = 64;

HttpResponse html(int status, const QString &body) {
    return HttpResponse{status, {}, {{"Content-Type", "text/html; charset=utf-8"}}, body.toUtf8()};
}

// As the route table keys it: decoded; a "/" in the name is a folder.
QByteArray filePath(const QString &name) { return "/" + name.toUtf8(); }

} // namespace

ConfigPages::ConfigPages() : configuration_(defaultConfiguration()) {}

void ConfigPages::addRoutes(SimulatedWebServer &web) {
    // Every route lambda captures this, so this object has to stay alive for as long as the server
    // can call them.
    web_ = &web;
    web.setRoute("GET", "/cfg/saveload.htm", [this](const RecordedHttpRequest &) { return savePage(); });
    web.setRoute("GET", redirectedFilePath, [this](const RecordedHttpRequest &request) { return file(request); });
    web.setRoute("POST", "/upload.cgi", [this](const RecordedHttpRequest &request) { return upload(request); });
    addFileRoute();
}

void ConfigPages::setFaults(const ConfigFaults &faults) {
    faults_ = faults;
    // Before addRoutes web_ is null and this does nothing; the route is added once addRoutes runs.
    // A route registered earlier under an older file name is not removed here.
    addFileRoute();
}

void ConfigPages::enterBootloader() {
    if (faults_.forgottenInBootloader) {
        configuration_ = defaultConfiguration();
    }
}

void ConfigPages::addFileRoute() {
    if (!web_) {
        return;
    }
    // faults_ is read when the request arrives, not when the route is added, so a later change to
    // fileRedirect takes effect at once.
    web_->setRoute("GET", filePath(faults_.fileName), [this](const RecordedHttpRequest &request) {
        if (faults_.fileRedirect.isEmpty()) {
            return file(request);
        }
        HttpResponse response = html(found, QStringLiteral("<html><body>Moved</body></html>"));
        response.headers.append({"Location", faults_.fileRedirect});
        return response;
    });
}

HttpResponse ConfigPages::savePage() const {
    // The link stands on a line of its own: clients read the name up to the line's last "?".
    const QString link = faults_.noFileName ? QString()
                                            : QStringLiteral("<input type=\"button\" value=\"Save\" "
                                                             "onclick=\"window.open('/%1?save')\">\n")
                                                  .arg(faults_.fileName);
    return html(ok, QStringLiteral("<html><head><title>Save/Load configuration</title></head><body>\n"
                                   "<h1>Configuration</h1>\n%1"
                                   "<form action=\"/upload.cgi\" method=\"post\" enctype=\"multipart/form-data\">\n"
                                   "<input type=\"file\" name=\"file\"><input type=\"submit\" value=\"Load\">\n"
                                   "</form>\n</body></html>\n")
                        .arg(link));
}

HttpResponse ConfigPages::file(const RecordedHttpRequest &request) const {
    // The match is on the end of the raw target. For example, "/dev.cfg?save" gets the file, while
    // "/dev.cfg" or "/dev.cfg?save=1" gets an empty 404.
    if (!request.target.endsWith(saveQuery)) {
        return HttpResponse{notFound, {}, {}, {}};
    }
    return HttpResponse{ok, {}, {{"Content-Type", "application/octet-stream"}}, configuration_};
}

HttpResponse ConfigPages::upload(const RecordedHttpRequest &request) {
    const std::optional<QList<FormPart>> parts = parseMultipartForm(request);
    const auto isFile = [](const FormPart &part) { return part.name() == "file"; };
    // When parsing fails, the default iterator is never compared, because the check below tests
    // !parts first.
    const auto filePart =
        parts ? std::find_if(parts->cbegin(), parts->cend(), isFile) : QList<FormPart>::const_iterator();
    if (!parts || filePart == parts->cend()) {
        return html(badRequest, QStringLiteral("<html><body>No configuration file</body></html>"));
    }
    // The bytes are stored before the answer is built, so they are kept even when the faults
    // choose a failing status or the fail page.
    configuration_ = filePart->content;
    const QByteArray page = faults_.uploadWithoutOkLink ? uploadFailPage : uploadOkPage;
    // The status comes straight from faults_.uploadStatus, and the Location header is added
    // whatever that status is.
    HttpResponse response =
        html(faults_.uploadStatus,
             QStringLiteral("<html><body><a href=\"%1\">Configuration received</a></body></html>").arg(page));
    response.headers.append({"Location", page});
    return response;
}

QByteArray ConfigPages::defaultConfiguration() {
    // 64 bytes in all: "KSCFG" at 0 to 4, zeros at 5 to 7, four fixed bytes at 8 to 11, then each
    // byte from 12 to 63 holds its own index, so byte 20 is 0x14.
    QByteArray bytes(defaultLength, '\0');
    bytes.replace(0, 5, "KSCFG");
    bytes[8] = 0x12;
    bytes[9] = static_cast<char>(0x80);
    bytes[10] = 0x1b;
    bytes[11] = 0x0a;
    for (int i = 12; i < defaultLength; ++i) {
        bytes[i] = static_cast<char>(i);
    }
    return bytes;
}

} // namespace sim
