/*
 * Serves the rename pages: addRoutes registers the same POST handler under each rename path, and
 * that handler passes the new name to the caller's callback before answering with a redirect.
 */
#include "tools/device_sim/src/rename_pages.h"

namespace sim {

namespace {

constexpr int renamed = 302;
constexpr int badRequest = 400;
const QByteArray nameField = "DeviceName=";
const QByteArray aboutPage = "/cfg/about.htm";

// Every answer of these pages, success or error, carries the same HTML content type.
HttpResponse html(int status, const QByteArray &body) {
    return HttpResponse{status, {}, {{"Content-Type", "text/html; charset=iso-8859-1"}}, body};
}

} // namespace

const QList<QByteArray> &RenamePages::paths() {
    static const QList<QByteArray> all{"/cfg/devname.cgi", "/cgi-bin/rename.cgi"};
    return all;
}

void RenamePages::addRoutes(SimulatedWebServer &server, const Rename &rename) {
    for (const QByteArray &path : paths()) {
        // Each route gets its own copy of the callback, so the caller's object need not outlive
        // this call.
        server.setRoute("POST", path,
                        [rename](const RecordedHttpRequest &request) { return RenamePages::rename(request, rename); });
    }
}

HttpResponse RenamePages::rename(const RecordedHttpRequest &request, const Rename &rename) {
    // The match is exact and case-sensitive, and the field must come first: "devicename=x" or
    // "a=1&DeviceName=x" get 400.
    if (!request.body.startsWith(nameField)) {
        return html(badRequest, "<html><body>No DeviceName</body></html>");
    }
    // "DeviceName=" alone passes an empty name.
    rename(QString::fromLatin1(request.body.sliced(nameField.size())));
    HttpResponse response = html(renamed, "<html><body>Renamed</body></html>");
    response.headers.append({"Location", aboutPage});
    return response;
}

} // namespace sim
