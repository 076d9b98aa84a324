#include "tools/device_sim/src/rename_pages.h"

namespace sim {

namespace {

constexpr int renamed = 302;
constexpr int badRequest = 400;
const QByteArray nameField = "DeviceName";
const QByteArray aboutPage = "/cfg/about.htm";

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
        server.setRoute("POST", path,
                        [rename](const RecordedHttpRequest &request) { return RenamePages::rename(request, rename); });
    }
}

HttpResponse RenamePages::rename(const RecordedHttpRequest &request, const Rename &rename) {
    const std::optional<QString> name = formField(request.body, nameField);
    if (!name) {
        return html(badRequest, "<html><body>No DeviceName</body></html>");
    }
    rename(*name);
    HttpResponse response = html(renamed, "<html><body>Renamed</body></html>");
    response.headers.append({"Location", aboutPage});
    return response;
}

std::optional<QString> RenamePages::formField(const QByteArray &body, const QByteArray &field) {
    for (const QByteArray &pair : body.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        if (equals >= 0 && pair.left(equals) == field) {
            QByteArray value = pair.mid(equals + 1);
            value.replace('+', ' ');
            return QString::fromLatin1(QByteArray::fromPercentEncoding(value));
        }
    }
    return std::nullopt;
}

} // namespace sim
