#pragma once

#include "tools/device_sim/src/device_identity.h"
#include "tools/device_sim/src/http_faults.h"
#include "tools/device_sim/src/http_response.h"
#include "tools/device_sim/src/recorded_http_request.h"

#include <QByteArray>

namespace sim {

// The pages a simulated device serves by default.
class DevicePages {
public:
    // GET /
    static HttpResponse home(const DeviceIdentity &identity);
    // POST /update.cgi: switches to the bootloader when the form carries the access value.
    static HttpResponse update(const RecordedHttpRequest &request, const QByteArray &accessValue,
                               const HttpFaults &faults);
    // GET /cfg/info.htm
    static HttpResponse info(const DeviceIdentity &identity);

private:
    static HttpResponse html(int status, const QString &body);
};

} // namespace sim
