#include "screen_fixture.h"

#include "ks_tidewell_app/src/features/database/data/store/store.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <iostream>

namespace {

constexpr char kChildVariable[] = "KS_SCREEN_SET_UP_CHILD";

bool inChild() { return qEnvironmentVariableIsSet(kChildVariable); }

// In a child run: a screen test whose store cannot be opened, since a folder stands where its file
// should be. In the test run itself: nothing of its own, it starts that child.
class ScreenSetUpFailureTest : public testing_support::ScreenTest {
protected:
    void SetUp() override {
        if (!inChild()) {
            return;
        }
        const QString store = home_.filePath(QStringLiteral("Documents/obx-v0.5/") + tidewell::Store::kFileName);
        ASSERT_TRUE(QDir().mkpath(store));
        ScreenTest::SetUp();
        std::cout << "The rest of the set-up ran." << std::endl;
    }

    void TearDown() override {
        if (inChild()) {
            ScreenTest::TearDown();
        }
    }
};

TEST_F(ScreenSetUpFailureTest, AStoreThatCannotOpenFailsTheTestWithItsReasonAndNothingCrashes) {
    if (inChild()) {
        std::cout << "The test body ran." << std::endl;
        return;
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    // The child's failed set-up leaves its half-made window to the leak check, which is not what is looked at.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromLatin1(test->test_suite_name()),
                                                             QString::fromLatin1(test->name()))});
    ASSERT_TRUE(child.waitForFinished(120000)) << "the child run kept running";
    const QString output = QString::fromUtf8(child.readAll());

    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 1) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("The screen test could not be set up: "))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("obx-v0.5\" cannot be opened"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("The rest of the set-up ran."))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("The test body ran."))) << output.toStdString();
}

} // namespace
