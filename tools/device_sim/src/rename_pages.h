#pragma once

#include "tools/device_sim/src/http_response.h"
#include "tools/device_sim/src/recorded_http_request.h"
#include "tools/device_sim/src/simulated_web_server.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace sim {

// The pages that rename a device, one per rename path of the product map. As a device does, each
// takes the body's bytes after "DeviceName=" as they came, one character per byte, as the new
// name: nothing is decoded, and "&", "%" and "+" are part of the name.
class RenamePages {
public:
    using Rename = std::function<void(const QString &name)>;

    static const QList<QByteArray> &paths();
    static void addRoutes(SimulatedWebServer &server, const Rename &rename);

private:
    // 302 to "/cfg/about.htm" once renamed; 400 for a body that does not start with the field.
    static HttpResponse rename(const RecordedHttpRequest &request, const Rename &rename);
};

} // namespace sim
