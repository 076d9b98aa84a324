/*
 * Renders the default pages as static functions that take the device state as arguments. update()
 * compares one urlencoded form field with the access value. On a match it answers with the status
 * and location set in the faults, so tests can vary how the switch to the bootloader is announced.
 */
#include "tools/device_sim/src/device_pages.h"

#include <QUrlQuery>

namespace sim {

namespace {

constexpr int ok = 200;
constexpr int forbidden = 403;
constexpr auto updateKeyField = "BLFirmwareUpdateKey";

QByteArray formValue(const QByteArray &body, const QString &field) {
    // The body is read as Latin-1 application/x-www-form-urlencoded data. A field that is absent
    // yields an empty value.
    return QUrlQuery(QString::fromLatin1(body)).queryItemValue(field, QUrl::FullyDecoded).toLatin1();
}

} // namespace

HttpResponse DevicePages::home(const DeviceIdentity &identity) {
    // The escaped name fills both %1 places, the title and the heading.
    return html(ok, QStringLiteral("<html><head><title>%1</title></head><body><h1>%1</h1></body></html>")
                        .arg(identity.name.toHtmlEscaped()));
}

HttpResponse DevicePages::update(const RecordedHttpRequest &request, const QByteArray &accessValue,
                                 const HttpFaults &faults) {
    if (formValue(request.body, QString::fromLatin1(updateKeyField)) != accessValue) {
        return html(forbidden, QStringLiteral("<html><body>Forbidden</body></html>"));
    }
    HttpResponse response = html(faults.triggerStatus, QStringLiteral("<html><body>Restarting into the "
                                                                      "bootloader</body></html>"));
    // The header name is written in lower case and is added whatever triggerStatus is.
    response.headers.append({"location", faults.triggerLocation});
    return response;
}

HttpResponse DevicePages::info(const DeviceIdentity &identity) {
    // With infoCfgVersion "4660" the head holds var CfgVersion = "4660"; the value is inserted
    // without escaping. With none, the head stays empty.
    const QString script =
        identity.infoCfgVersion
            ? QStringLiteral("<script>var CfgVersion = \"%1\";</script>").arg(*identity.infoCfgVersion)
            : QString();
    return html(ok, QStringLiteral("<html><head>%1</head><body><p>%2</p><p>%3</p></body></html>")
                        .arg(script, identity.name.toHtmlEscaped(), identity.fwVer.toHtmlEscaped()));
}

HttpResponse DevicePages::html(int status, const QString &body) {
    return HttpResponse{status, {}, {{"Content-Type", "text/html; charset=utf-8"}}, body.toUtf8()};
}

} // namespace sim
