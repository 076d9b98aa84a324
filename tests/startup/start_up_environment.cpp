#include "ks_tidewell_app/src/utils/loggers.h"

#include <QQuickStyle>

#include <gtest/gtest.h>

namespace {

// What the program sets up before anything else, once for the whole test binary.
class StartUpEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        tidewell::setUpLogging();
        QQuickStyle::setStyle(QStringLiteral("Material"));
    }
};

[[maybe_unused]] const auto *const environment = ::testing::AddGlobalTestEnvironment(new StartUpEnvironment);

} // namespace
