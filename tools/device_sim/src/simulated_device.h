#pragma once

#include "tools/device_sim/src/bootloader_faults.h"
#include "tools/device_sim/src/bootloader_request.h"
#include "tools/device_sim/src/bootloader_responder.h"
#include "tools/device_sim/src/cnap_faults.h"
#include "tools/device_sim/src/cnap_responder.h"
#include "tools/device_sim/src/config_pages.h"
#include "tools/device_sim/src/device_identity.h"
#include "tools/device_sim/src/device_mode.h"
#include "tools/device_sim/src/http_faults.h"
#include "tools/device_sim/src/recorded_datagram.h"
#include "tools/device_sim/src/recorded_http_request.h"
#include "tools/device_sim/src/simulated_web_server.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>

namespace sim {

// One network device on its own loopback address: CNAP on UDP 7262 and a web server on TCP 80 while
// it runs its application, the network bootloader on UDP 7263 while it runs its bootloader.
// Identity, faults, routes and mode may change at any time, also while it runs.
class SimulatedDevice : public QObject {
    Q_OBJECT

public:
    static constexpr const char *defaultAccessValue = "mirtavo";
    static constexpr std::chrono::milliseconds defaultRestartDelay{300};

    SimulatedDevice(QHostAddress address, DeviceIdentity identity = {}, QObject *parent = nullptr);

    // Throws std::runtime_error naming what could not be bound; binding port 80 needs root.
    void start();
    void stop();

    const QHostAddress &address() const { return address_; }

    // Starts in application mode; set the mode before start() to start in the bootloader.
    DeviceMode mode() const { return mode_; }
    void setMode(DeviceMode mode);
    // How long RESET_RUN keeps the device silent before its application answers.
    std::chrono::milliseconds restartDelay() const { return restartDelay_; }
    void setRestartDelay(std::chrono::milliseconds delay) { restartDelay_ = delay; }
    // Keeps every restart from ending until releaseRestart(), whatever its delay, as a device that
    // takes longer to come up does: a test knows then that the device is still restarting.
    void holdRestart() { restartHeld_ = true; }
    // A restart whose delay has passed ends now; one still in its delay ends with it.
    void releaseRestart();

    const DeviceIdentity &identity() const { return identity_; }
    void setIdentity(const DeviceIdentity &identity);
    // The most characters of a new name the device keeps, as firmware with a fixed name field
    // cuts a longer one; none keeps every name whole.
    void setNameLimit(std::optional<int> limit) { nameLimit_ = limit; }

    const CnapFaults &cnapFaults() const { return cnap_.faults(); }
    void setCnapFaults(const CnapFaults &faults) { cnap_.setFaults(faults); }
    // CNAP answers kept from now on until released (CnapResponder::holdAnswers).
    void holdCnapAnswers() { cnap_.holdAnswers(); }
    void releaseCnapAnswers() { cnap_.releaseAnswers(); }
    int heldCnapAnswers() const { return cnap_.heldAnswers(); }

    const HttpFaults &httpFaults() const { return web_.faults(); }
    void setHttpFaults(const HttpFaults &faults) { web_.setFaults(faults); }

    // The BLFirmwareUpdateKey value that /update.cgi accepts.
    const QByteArray &accessValue() const { return accessValue_; }
    void setAccessValue(const QByteArray &value) { accessValue_ = value; }

    const BootloaderFaults &bootloaderFaults() const { return bootloader_.faults(); }
    void setBootloaderFaults(const BootloaderFaults &faults) { bootloader_.setFaults(faults); }

    // Flash image and whether records were written since the last erase; both outlive restarts.
    const QByteArray &flashImage() const { return bootloader_.flashImage(); }
    bool programmed() const { return bootloader_.programmed(); }

    const QList<RecordedDatagram> &cnapRequests() const { return cnap_.requests(); }
    const QList<RecordedHttpRequest> &httpRequests() const { return web_.requests(); }
    // Every datagram that reached UDP 7263, in any mode.
    const QList<BootloaderRequest> &bootloaderRequests() const { return bootloader_.requests(); }
    void clearRecords();

    const ConfigFaults &configFaults() const { return config_.faults(); }
    void setConfigFaults(const ConfigFaults &faults) { config_.setFaults(faults); }
    // The stored configuration file: what the save page offers and an upload replaces.
    const QByteArray &configuration() const { return config_.configuration(); }
    void setConfiguration(const QByteArray &bytes) { config_.setConfiguration(bytes); }

    // For pages beyond the default ones (SimulatedWebServer::setRoute).
    SimulatedWebServer &webServer() { return web_; }

signals:
    void cnapRequestReceived(const sim::RecordedDatagram &request);
    void httpRequestReceived(const sim::RecordedHttpRequest &request);
    void bootloaderRequestReceived(const sim::BootloaderRequest &request);
    void modeChanged(sim::DeviceMode mode);

private:
    void addDefaultRoutes();
    HttpResponse answerTrigger(const RecordedHttpRequest &request);
    void renameTo(const QString &name);
    void applyMode();
    void endRestart();
    // After a restart the device reports the version of what was programmed, if it names one.
    void runProgrammedFirmware();

    QHostAddress address_;
    DeviceIdentity identity_;
    std::optional<int> nameLimit_;
    QByteArray accessValue_ = defaultAccessValue;
    CnapResponder cnap_;
    SimulatedWebServer web_;
    ConfigPages config_;
    BootloaderResponder bootloader_;
    DeviceMode mode_ = DeviceMode::application;
    std::chrono::milliseconds restartDelay_ = defaultRestartDelay;
    QTimer restartTimer_;
    bool restartHeld_ = false;
    bool restartDue_ = false;
};

} // namespace sim
