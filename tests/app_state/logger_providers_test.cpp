/*
 * Checks that each logger provider, after setUpLogging, yields a direct child of the root logger
 * with the expected full name and own level, and that the container keeps it: a second read gives
 * the same instance and the provider stays held without any watcher.
 */
#include "ks_tidewell_app/src/utils/logger_providers.h"
#include "ks_tidewell_app/src/utils/loggers.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const tidewell::Provider<ks::Logger> *provider;
    const char *name;
    // nullopt expects the logger to have no level of its own.
    std::optional<ks::LogLevel> level;
};

TEST(LoggerProviders, EachGivesItsLoggerAndKeepsItForTheRun) {
    tidewell::setUpLogging();
    const Case cases[] = {
        {&tidewell::domainLoggerProvider, "domain", std::nullopt},
        {&tidewell::dataLoggerProvider, "data", std::nullopt},
        {&tidewell::libLoggerProvider, "library", ks::LogLevel::info},
        {&tidewell::applicationLoggerProvider, "application", ks::LogLevel::info},
        {&tidewell::presentationLoggerProvider, "presentation", std::nullopt},
    };
    tidewell::ProviderContainer container;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto logger = container.read(*c.provider);
        EXPECT_EQ(logger->fullName(), QString::fromLatin1(c.name));
        EXPECT_EQ(logger->parent(), &ks::Logger::root());
        EXPECT_EQ(logger->ownLevel(), c.level);
        EXPECT_EQ(container.read(*c.provider), logger);
        EXPECT_TRUE(container.holds(*c.provider));
    }
}

} // namespace
