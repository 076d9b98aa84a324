#include "folder_snapshot.h"
#include "program_environment.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The real program, started with a home folder of its own, so its documents folder is there.
TEST(DamagedStoreProgram, EndsWithAClearMessageOnStandardErrorAndANonZeroExit) {
    const std::pair<const char *, QByteArray> stores[] = {{"garbage", QByteArray(8192, '\x5a')}, {"empty", {}}};
    for (const auto &[name, bytes] : stores) {
        SCOPED_TRACE(name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString storeFolder = QDir(home.path()).filePath(QStringLiteral("Documents/obx-v0.5"));
        ASSERT_TRUE(QDir().mkpath(storeFolder));
        testing_support::writeFile(QDir(storeFolder).filePath(QStringLiteral("tidewell-store.sqlite3")), bytes);
        const testing_support::FolderSnapshot before(storeFolder);

        QProcess program;
        program.setProcessEnvironment(testing_support::programEnvironment(home.path()));
        program.start(QStringLiteral(KS_TIDEWELL_APP), {});
        ASSERT_TRUE(program.waitForFinished(30000)) << "the program kept running";

        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_NE(program.exitCode(), 0);
        const QString errors = QString::fromUtf8(program.readAllStandardError());
        EXPECT_TRUE(errors.contains(QStringLiteral("Kestrin Tidewell cannot start: "))) << errors.toStdString();
        EXPECT_TRUE(errors.contains(storeFolder)) << errors.toStdString();
        EXPECT_FALSE(errors.contains(QStringLiteral("Crash reporting"))) << errors.toStdString();
        EXPECT_EQ(testing_support::FolderSnapshot(storeFolder), before);
    }
}

} // namespace
