#pragma once

#include "ks_firmware_loader/src/mic/mic_target.h"

#include "tools/mic_sim/src/simulated_microphone.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "wait_until.h"

namespace mic_test {

inline const QString kPortName = QStringLiteral("ttyMIC0");

using testing_support::waitUntil;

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
