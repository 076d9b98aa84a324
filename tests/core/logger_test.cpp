/*
 * Tests the logger tree. Loggers are found by dotted name, a dotted name has the logger for its
 * prefix as parent, and a logger without its own level takes the nearest ancestor's level. Records
 * below the effective level are dropped where they are logged. The rest go to the logger's
 * listeners and then to each ancestor's listeners, up to the root. With hierarchy off, only the
 * root's level applies and children cannot set their own.
 */
#include "ks_firmware_loader/src/logging/logger.h"

#include <gtest/gtest.h>

namespace {

// Each test starts with hierarchy on and the root at info, because the same name returns the same
// logger and settings from earlier tests would otherwise remain.
class LoggerTree : public ::testing::Test {
protected:
    void SetUp() override {
        ks::Logger::setHierarchicalLoggingEnabled(true);
        ks::Logger::root().setLevel(ks::LogLevel::info);
    }
};

TEST_F(LoggerTree, SameNameGivesSameLoggerAndDotsMakeChildren) {
    ks::Logger::get(QStringLiteral("tree.child")).setLevel(ks::LogLevel::warning);
    EXPECT_EQ(ks::Logger::get(QStringLiteral("tree.child")).level(), ks::LogLevel::warning);
    EXPECT_EQ(ks::Logger::get(QStringLiteral("tree.child")).fullName(), QStringLiteral("tree.child"));
    EXPECT_EQ(ks::Logger::get(QStringLiteral("tree.child")).parent()->fullName(), QStringLiteral("tree"));
}

TEST_F(LoggerTree, LevelComesFromTheNearestAncestorWithOne) {
    ks::Logger &parent = ks::Logger::get(QStringLiteral("levels"));
    ks::Logger &child = ks::Logger::get(QStringLiteral("levels.child"));
    // Neither logger has a level yet, so the child inherits info from the root.
    EXPECT_EQ(child.level(), ks::LogLevel::info);
    parent.setLevel(ks::LogLevel::severe);
    EXPECT_EQ(child.level(), ks::LogLevel::severe);
    child.setLevel(ks::LogLevel::fine);
    EXPECT_EQ(child.level(), ks::LogLevel::fine);
    EXPECT_TRUE(child.isLoggable(ks::LogLevel::fine));
    // The parent at severe drops warning, while the child's own fine level now overrides the
    // inherited one.
    EXPECT_FALSE(parent.isLoggable(ks::LogLevel::warning));
}

TEST_F(LoggerTree, RecordsBelowTheLevelAreDroppedWhereLogged) {
    std::vector<ks::LogLevel> seen;
    auto subscription =
        ks::Logger::root().onRecord().listen([&](const ks::LogRecord &record) { seen.push_back(record.level); });
    ks::Logger &logger = ks::Logger::get(QStringLiteral("dropping"));
    logger.finest(QStringLiteral("x"));
    logger.finer(QStringLiteral("x"));
    logger.fine(QStringLiteral("x"));
    logger.config(QStringLiteral("x"));
    logger.info(QStringLiteral("x"));
    logger.warning(QStringLiteral("x"));
    logger.severe(QStringLiteral("x"));
    logger.shout(QStringLiteral("x"));
    // The root is at info, so finest through config are dropped before any listener hears them.
    EXPECT_EQ(seen, (std::vector<ks::LogLevel>{ks::LogLevel::info, ks::LogLevel::warning, ks::LogLevel::severe,
                                               ks::LogLevel::shout}));
}

TEST_F(LoggerTree, RecordReachesItsLoggerThenEachAncestorInOrder) {
    std::vector<QString> order;
    ks::Logger &child = ks::Logger::get(QStringLiteral("chain.child"));
    auto atRoot =
        ks::Logger::root().onRecord().listen([&](const ks::LogRecord &) { order.push_back(QStringLiteral("root")); });
    auto atParent = ks::Logger::get(QStringLiteral("chain")).onRecord().listen([&](const ks::LogRecord &) {
        order.push_back(QStringLiteral("chain"));
    });
    auto atChild = child.onRecord().listen([&](const ks::LogRecord &record) {
        order.push_back(record.loggerName);
        EXPECT_EQ(record.message, QStringLiteral("hello"));
        EXPECT_EQ(record.level, ks::LogLevel::warning);
    });
    child.warning(QStringLiteral("hello"));
    EXPECT_EQ(order,
              (std::vector<QString>{QStringLiteral("chain.child"), QStringLiteral("chain"), QStringLiteral("root")}));
}

TEST(LoggerFlat, WithoutHierarchyOnlyTheRootLevelCountsAndChildrenCannotSetOne) {
    ks::Logger::setHierarchicalLoggingEnabled(false);
    ks::Logger &logger = ks::Logger::get(QStringLiteral("flat"));
    // Setting a level on a non-root logger throws StateError while hierarchy is off.
    EXPECT_THROW(logger.setLevel(ks::LogLevel::fine), ks::StateError);
    EXPECT_EQ(logger.level(), ks::Logger::root().level());
    // The hierarchy switch is global, so it is turned back on for later tests; EXPECT_THROW caught
    // the throw, so this line is reached.
    ks::Logger::setHierarchicalLoggingEnabled(true);
}

} // namespace
