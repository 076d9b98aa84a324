/*
 * Models one device as three endpoints on one address (CNAP responder, web server, bootloader
 * responder) switched by a mode. The web server's update page moves the device into its
 * bootloader; the bootloader's reset moves it into restarting, and a single-shot timer brings it
 * back to its application, possibly with a new firmware version; too many program frames leave it
 * dead. applyMode decides which endpoints answer in each mode, and every mode change goes through
 * setMode.
 */
#include "tools/device_sim/src/simulated_device.h"

#include "tools/device_sim/src/firmware_version_marker.h"

#include "tools/device_sim/src/device_pages.h"
#include "tools/device_sim/src/rename_pages.h"

#include <utility>

namespace sim {

namespace {

// Any 3xx counts, e.g. 302 / 100 = 3.
bool isRedirect(int status) { return status / 100 == 3; }

} // namespace

SimulatedDevice::SimulatedDevice(QHostAddress address, DeviceIdentity identity, QObject *parent)
    : QObject(parent), address_(std::move(address)), identity_(std::move(identity)), cnap_(address_), web_(address_),
      bootloader_(address_) {
    cnap_.setIdentity(identity_);
    bootloader_.setIdentity(identity_);
    connect(&cnap_, &CnapResponder::requestReceived, this, &SimulatedDevice::cnapRequestReceived);
    connect(&web_, &SimulatedWebServer::requestReceived, this, &SimulatedDevice::httpRequestReceived);
    connect(&bootloader_, &BootloaderResponder::requestReceived, this, &SimulatedDevice::bootloaderRequestReceived);
    // Resetting into restarting also starts the timer that later returns the device to its
    // application.
    connect(&bootloader_, &BootloaderResponder::resetRunReceived, this, [this] { setMode(DeviceMode::restarting); });
    connect(&bootloader_, &BootloaderResponder::programFrameLimitReached, this, [this] { setMode(DeviceMode::dead); });
    restartTimer_.setSingleShot(true);
    // A coarse timer may fire 5 % early, and clients time the restart.
    restartTimer_.setTimerType(Qt::PreciseTimer);
    connect(&restartTimer_, &QTimer::timeout, this, [this] {
        // A held restart only notes that its delay passed; releaseRestart ends it later.
        if (restartHeld_) {
            restartDue_ = true;
            return;
        }
        endRestart();
    });
    addDefaultRoutes();
    applyMode();
}

void SimulatedDevice::start() {
    cnap_.start();
    // If cnap_ cannot start nothing else has started; otherwise every endpoint is stopped before
    // the error is passed on.
    try {
        bootloader_.start();
        web_.start();
    } catch (...) {
        stop();
        throw;
    }
}

void SimulatedDevice::stop() {
    cnap_.stop();
    bootloader_.stop();
    web_.stop();
}

void SimulatedDevice::endRestart() {
    runProgrammedFirmware();
    setMode(DeviceMode::application);
}

void SimulatedDevice::releaseRestart() {
    restartHeld_ = false;
    // Reads and clears the due flag in one step, so a second release does not end the restart
    // again.
    if (std::exchange(restartDue_, false)) {
        endRestart();
    }
}

void SimulatedDevice::setMode(DeviceMode mode) {
    // Any mode change, including to restarting again, cancels a pending restart end and restarts
    // its delay from zero.
    restartTimer_.stop();
    restartDue_ = false;
    if (mode == DeviceMode::restarting) {
        restartTimer_.start(restartDelay_);
    }
    const bool changed = mode != mode_;
    mode_ = mode;
    // The configuration pages learn of the bootloader only on entry, not when it is set again.
    if (changed && mode == DeviceMode::bootloader) {
        config_.enterBootloader();
    }
    applyMode();
    if (changed) {
        emit modeChanged(mode);
    }
}

void SimulatedDevice::runProgrammedFirmware() {
    if (!bootloader_.programmed()) {
        return;
    }
    // Only when the flash image names a version; otherwise the earlier identity stays.
    if (const auto version = FirmwareVersionMarker::find(bootloader_.flashImage())) {
        DeviceIdentity identity = identity_;
        identity.fwVer = QString::fromLatin1(*version);
        setIdentity(identity);
    }
}

void SimulatedDevice::applyMode() {
    // Restarting and dead leave all three endpoints silent.
    cnap_.setAnswering(mode_ == DeviceMode::application);
    web_.setAvailable(mode_ == DeviceMode::application);
    bootloader_.setAnswering(mode_ == DeviceMode::bootloader);
}

void SimulatedDevice::setIdentity(const DeviceIdentity &identity) {
    identity_ = identity;
    cnap_.setIdentity(identity);
    bootloader_.setIdentity(identity);
}

void SimulatedDevice::clearRecords() {
    cnap_.clearRecords();
    web_.clearRecords();
    bootloader_.clearRecords();
}

void SimulatedDevice::addDefaultRoutes() {
    // The handlers read identity_ when a request arrives, so identity changes show on the next
    // page; setRoute with the same method and path can replace any of these.
    web_.setRoute("GET", "/", [this](const RecordedHttpRequest &) { return DevicePages::home(identity_); });
    web_.setRoute("POST", "/update.cgi", [this](const RecordedHttpRequest &request) { return answerTrigger(request); });
    web_.setRoute("GET", "/cfg/info.htm", [this](const RecordedHttpRequest &) { return DevicePages::info(identity_); });
    config_.addRoutes(web_);
    RenamePages::addRoutes(web_, [this](const QString &name) { renameTo(name); });
}

void SimulatedDevice::renameTo(const QString &name) {
    DeviceIdentity identity = identity_;
    // With a limit of 4, "Kitchen" is kept as "Kitc"; without one the name is kept whole.
    identity.name = nameLimit_ ? name.left(*nameLimit_) : name;
    setIdentity(identity);
}

HttpResponse SimulatedDevice::answerTrigger(const RecordedHttpRequest &request) {
    HttpResponse response = DevicePages::update(request, accessValue_, web_.faults());
    if (isRedirect(response.status)) {
        // The answer is written after this returns; the device leaves only once it is on its way.
        QTimer::singleShot(0, this, [this] { setMode(DeviceMode::bootloader); });
    }
    return response;
}

} // namespace sim
