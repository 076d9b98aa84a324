#pragma once

#include "tools/device_sim/src/config_faults.h"
#include "tools/device_sim/src/http_response.h"
#include "tools/device_sim/src/recorded_http_request.h"
#include "tools/device_sim/src/simulated_web_server.h"

#include <QByteArray>

namespace sim {

// A device's configuration over its web server: the save page that names the file, the file
// behind "?save", and /upload.cgi, which stores the "file" part of its multipart form.
class ConfigPages {
public:
    // Also serves the file here, as a target for ConfigFaults::fileRedirect.
    static constexpr const char *redirectedFilePath = "/cfg/current.cfg";

    ConfigPages();

    void addRoutes(SimulatedWebServer &web);

    const QByteArray &configuration() const { return configuration_; }
    void setConfiguration(const QByteArray &bytes) { configuration_ = bytes; }

    const ConfigFaults &faults() const { return faults_; }
    void setFaults(const ConfigFaults &faults);

    // The device has entered its bootloader.
    void enterBootloader();

    // A small file with hardware id 0a1b and revision 0x12 with the development flag.
    static QByteArray defaultConfiguration();

private:
    void addFileRoute();
    HttpResponse savePage() const;
    HttpResponse file(const RecordedHttpRequest &request) const;
    HttpResponse upload(const RecordedHttpRequest &request);

    SimulatedWebServer *web_ = nullptr;
    QByteArray configuration_;
    ConfigFaults faults_;
};

} // namespace sim
