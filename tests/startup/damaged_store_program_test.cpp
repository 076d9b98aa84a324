#include "folder_snapshot.h"
#include "program_environment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace {

// Several times what a refusal takes on a loaded machine; a program still running then hangs.
constexpr int kRefusalMilliseconds = 15000;

void writeGarbage(const QString &file) { testing_support::writeFile(file, QByteArray(8192, '\x5a')); }

void writeEmpty(const QString &file) { testing_support::writeFile(file, {}); }

void makeFifo(const QString &file) { ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0); }

// The real program, started with a home folder of its own, so its documents folder is there.
TEST(DamagedStoreProgram, EndsWithAClearMessageOnStandardErrorAndExitCodeOne) {
    const std::pair<const char *, std::function<void(const QString &)>> stores[] = {
        {"garbage", writeGarbage}, {"empty", writeEmpty}, {"a FIFO", makeFifo}};
    for (const auto &[name, make] : stores) {
        SCOPED_TRACE(name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString storeFolder = QDir(home.path()).filePath(QStringLiteral("Documents/obx-v0.5"));
        ASSERT_TRUE(QDir().mkpath(storeFolder));
        make(QDir(storeFolder).filePath(QStringLiteral("tidewell-store.sqlite3")));
        const testing_support::FolderSnapshot before(storeFolder);

        QProcess program;
        program.setProcessEnvironment(testing_support::programEnvironment(home.path()));
        program.start(QStringLiteral(KS_TIDEWELL_APP), {});
        ASSERT_TRUE(program.waitForFinished(kRefusalMilliseconds)) << "the program kept running";

        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1);
        const QString errors = QString::fromUtf8(program.readAllStandardError());
        EXPECT_TRUE(errors.contains(QStringLiteral("Kestrin Tidewell cannot start: "))) << errors.toStdString();
        EXPECT_TRUE(errors.contains(storeFolder)) << errors.toStdString();
        EXPECT_FALSE(errors.contains(QStringLiteral("Crash reporting"))) << errors.toStdString();
        EXPECT_EQ(testing_support::FolderSnapshot(storeFolder), before);
    }
}

} // namespace
