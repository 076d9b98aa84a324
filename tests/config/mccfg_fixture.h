/*
 * Extends SimulatedDeviceTest with an MCCFG that logs through a named logger, captures every
 * record, and reads recorded requests and messages by level. Members are built in declaration
 * order: logger_, records_, mccfg_, then the subscription that fills records_.
 */
#pragma once

#include "ks_firmware_loader/src/logging/logger.h"
#include "ks_firmware_loader/src/config/mccfg.h"

#include <QStringList>

#include "simulated_device_fixture.h"

#include <chrono>
#include <functional>
#include <vector>

// One simulated device and an MCCFG whose logger keeps every record, FINE included.
class MccfgTest : public SimulatedDeviceTest {
protected:
    // 300 ms for both connect and exchange, so failing cases end quickly.
    const ks::MccfgOptions fast{{std::chrono::milliseconds(300), std::chrono::milliseconds(300)}, {}};

    void SetUp() override {
        SimulatedDeviceTest::SetUp();
        ks::Logger::setHierarchicalLoggingEnabled(true);
        // FINE lets the HTTP hook's request and response records reach records_.
        logger_.setLevel(ks::LogLevel::fine);
    }

    // Read, change, write back: faults from earlier calls stay unless the change overwrites them.
    void setConfigFaults(const std::function<void(sim::ConfigFaults &)> &change) {
        sim::ConfigFaults faults = device().configFaults();
        change(faults);
        device().setConfigFaults(faults);
    }

    QStringList messagesAt(ks::LogLevel level) const {
        QStringList messages;
        for (const ks::LogRecord &record : records_) {
            if (record.level == level) {
                messages.append(record.message);
            }
        }
        return messages;
    }

    QList<QByteArray> requestedTargets() {
        QList<QByteArray> targets;
        for (const sim::RecordedHttpRequest &request : device().httpRequests()) {
            targets.append(request.target);
        }
        return targets;
    }

    // Declared before mccfg_ and subscription_, both of which use it when they are built.
    ks::Logger &logger_ = ks::Logger::get(QStringLiteral("configtest"));
    std::vector<ks::LogRecord> records_;
    ks::MCCFG mccfg_{logger_};

private:
    ks::Subscription subscription_ =
        logger_.onRecord().listen([this](const ks::LogRecord &record) { records_.push_back(record); });
};
