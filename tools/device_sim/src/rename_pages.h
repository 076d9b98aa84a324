#pragma once

#include "tools/device_sim/src/http_response.h"
#include "tools/device_sim/src/recorded_http_request.h"
#include "tools/device_sim/src/simulated_web_server.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace sim {

// The pages that rename a device, one per rename path of the product map. Each takes the form
// field DeviceName, percent-decoded and read one character per byte, as the device's new name.
class RenamePages {
public:
    using Rename = std::function<void(const QString &name)>;

    static const QList<QByteArray> &paths();
    static void addRoutes(SimulatedWebServer &server, const Rename &rename);

private:
    // 302 to "/cfg/about.htm" once renamed; 400 without the field.
    static HttpResponse rename(const RecordedHttpRequest &request, const Rename &rename);

    // The field's value, or none when the form lacks it.
    static std::optional<QString> formField(const QByteArray &body, const QByteArray &field);
};

} // namespace sim
