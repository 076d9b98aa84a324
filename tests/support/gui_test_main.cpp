#include "ks_firmware_loader/src/logging/logger.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", KS_OFFSCREEN_PLATFORM);
    }
    QGuiApplication app(argc, argv);
    // As start-up does: the window's state holders give their loggers levels when first read.
    ks::Logger::setHierarchicalLoggingEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
