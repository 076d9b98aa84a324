/*
 * Runs a separate probe program twice under different sanitizer options and checks its exit code
 * and error output. With ASAN_OPTIONS removed it must exit 0. With intercept_tls_get_addr=1 set it
 * must exit 1 and report the LeakSanitizer fatal error.
 */
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

struct ProbeRun {
    int exitCode = -1;
    QString errors;
};

// Starts the probe with the given environment and the library path as its only argument, then
// waits with no time limit. If the process crashed, the result holds -1 in place of an exit code.
ProbeRun runProbe(const QProcessEnvironment &environment) {
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(DYNAMIC_TLS_PROBE), {QStringLiteral(SERIAL_STANDIN_LIBRARY)});
    probe.waitForFinished(-1);
    return {probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1,
            QString::fromLocal8Bit(probe.readAllStandardError())};
}

} // namespace

TEST(LeakCheckTest, ALoadedLibrarysThreadLocalBlockInAnySlotOfAPageLeavesTheCheckWhole) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("ASAN_OPTIONS"));
    const ProbeRun withOurOptions = runProbe(environment);
    EXPECT_EQ(withOurOptions.exitCode, 0) << withOurOptions.errors.toStdString();

    // The runtime's own default: the sweep does reach the layout that crashes the check.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("intercept_tls_get_addr=1"));
    const ProbeRun withTheRuntimesDefault = runProbe(environment);
    EXPECT_EQ(withTheRuntimesDefault.exitCode, 1);
    EXPECT_TRUE(withTheRuntimesDefault.errors.contains(QStringLiteral("LeakSanitizer has encountered a fatal error")))
        << withTheRuntimesDefault.errors.toStdString();
}
