#pragma once

#include "ks_firmware_loader/src/mic/mic_target.h"

#include "tools/mic_sim/src/simulated_microphone.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace mic_test {

inline const QString kPortName = QStringLiteral("ttyMIC0");

// The simulator answers on this thread's event loop, so waits keep the loop running.
template <typename Predicate>
bool waitUntil(Predicate done, std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) {
    QDeadlineTimer deadline(timeout);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Runs the event loop for a while, so that the link settles.
inline void settle(std::chrono::milliseconds time = std::chrono::milliseconds(30)) {
    waitUntil([] { return false; }, time);
}

// Points the device library at the stand-in serial library before its first use.
inline void useSerialStandin() { qputenv("LIBSERIALPORT_PATH", SERIAL_STANDIN_LIBRARY); }

inline void setPorts(const QString &ports) { qputenv("KS_SERIAL_PORTS", ports.toLocal8Bit()); }

// A fresh simulated microphone on its own socket, listed as kPortName, for each test.
class MicTest : public ::testing::Test {
protected:
    MicTest() {
        useSerialStandin();
        microphone.listenOnSocket(socketDir.filePath(QStringLiteral("mic.sock")));
        setPorts(kPortName + u'=' + microphone.path());
        qunsetenv("KS_SERIAL_FAULTS");
    }
    ~MicTest() override {
        target.reset();
        settle();
    }

    ks::MicTarget &open() {
        target = std::make_unique<ks::MicTarget>(kPortName);
        EXPECT_TRUE(waitUntil([this] { return microphone.isConnected(); }));
        return *target;
    }

    QTemporaryDir socketDir;
    micsim::SimulatedMicrophone microphone;
    std::unique_ptr<ks::MicTarget> target;
};

} // namespace mic_test
