/*
 * Tests ks::MicCtrl against the simulated microphone that the MicTest fixture opens before each
 * test. The tests cover each command's sent line and parsed reply, and state that outlives a port
 * reopen. They check how reply patterns match text that is split, padded or echoed. They also
 * check how silence, endless talk and unplugging fail a command under its label, and that
 * unsendable names are refused before anything is written. Each ctrl() call builds a fresh MicCtrl
 * on the same target, with the captured logger and an optional reply timeout.
 */
#include "mic_fixture.h"

#include "ks_firmware_loader/src/async/error_text.h"
#include "ks_firmware_loader/src/mic/mic_ctrl.h"
#include "ks_firmware_loader/src/mic/mic_ctrl_exception.h"
#include "ks_firmware_loader/src/mic/mic_target_error.h"

#include <QElapsedTimer>
#include <QTimer>

#include "log_capture.h"
#include "run_until_done.h"

using namespace std::chrono_literals;
using mic_test::MicTest;
using mic_test::waitUntil;
using testing_support::runUntilDone;

namespace {

// Runs the task to completion and returns the error text of whatever it throws, or "no failure" if
// it returns. This lets a failure be compared as one string.
template <typename T>
QString failureOf(QCoro::Task<T> task) {
    try {
        runUntilDone(std::move(task));
    } catch (...) {
        return ks::errorText(std::current_exception());
    }
    return QStringLiteral("no failure");
}

// Sends the chunks one after another, each once the previous one has gone out.
void sendLater(micsim::SimulatedMicrophone &microphone, const QByteArrayList &chunks,
               std::chrono::milliseconds every = 5ms) {
    for (int i = 0; i < chunks.size(); ++i) {
        // Delays are every*(i+1): with 5 ms, chunks go at 5, 10 and 15 ms. Each chunk is copied
        // into its lambda, but the microphone is held by reference and must outlive the timers.
        QTimer::singleShot(every * (i + 1), [&microphone, chunk = chunks.at(i)] { microphone.sendRaw(chunk); });
    }
}

// The simulated microphone answers from this thread's loop, which a loaded machine can hold up past
// a shrunk limit: its replies are waited for as long as the program does, and the short limit is
// only for waits that silence or the restarted wait itself ends.
class MicCtrlTest : public MicTest {
protected:
    static constexpr std::chrono::milliseconds kShortLimit{300};

    // The default is MicCtrl::kReplyTimeout, which the last test pins at 2000 ms.
    ks::MicCtrl ctrl(std::chrono::milliseconds replyTimeout = ks::MicCtrl::kReplyTimeout) {
        return ks::MicCtrl(*target, logs.logger(), replyTimeout);
    }
    void SetUp() override { open(); }

    // Collects every line the controllers log, which the logging test searches.
    testing_support::LogCapture logs{QStringLiteral("mic_ctrl_test")};
};

} // namespace

TEST_F(MicCtrlTest, EveryCommandReadsItsReplyFromTheMicrophone) {
    ks::MicCtrl mic = ctrl();
    EXPECT_EQ(runUntilDone(mic.ping()).result, QStringLiteral("ping"));
    EXPECT_EQ(runUntilDone(mic.dectId()).ipei, QStringLiteral("02-4F-1A-33-9C"));
    EXPECT_EQ(runUntilDone(mic.pid()).pid, QStringLiteral("0A:1B:2C:3D"));
    EXPECT_EQ(runUntilDone(mic.name()).name, QStringLiteral("Mic 1"));
    const ks::MicVersionResult version = runUntilDone(mic.version());
    EXPECT_EQ(version.model, QStringLiteral("Pelarine"));
    EXPECT_EQ(version.version, QStringLiteral("v1.23"));
    EXPECT_EQ(runUntilDone(mic.shadeon()).mode, QStringLiteral("A"));
    EXPECT_EQ(runUntilDone(mic.region()).locale, QStringLiteral("EU"));
    EXPECT_EQ(runUntilDone(mic.baseStationId()).rfpi, QStringLiteral("01-22-33-44-55"));
    const ks::MicBatteryResult battery = runUntilDone(mic.batteryLvl());
    EXPECT_EQ(battery.status, QStringLiteral("GOOD"));
    EXPECT_EQ(battery.val, 4012);
    EXPECT_TRUE(runUntilDone(mic.hibernation()).hibernation);
    EXPECT_FALSE(runUntilDone(mic.setHibernation(false)).hibernation);
    // Hibernation is read and set through the watchdog, so turning hibernation off leaves the
    // microphone's watchdog disabled.
    EXPECT_FALSE(microphone.state().watchdogEnabled);
    EXPECT_TRUE(runUntilDone(mic.setHibernation(true)).hibernation);
    EXPECT_TRUE(runUntilDone(mic.beep()).status);
    EXPECT_TRUE(runUntilDone(mic.ledTest()).status);
    const ks::MicRenameResult renamed = runUntilDone(mic.setName(QStringLiteral("Stage left")));
    EXPECT_EQ(renamed.oldName, QStringLiteral("Mic 1"));
    EXPECT_EQ(renamed.newName, QStringLiteral("Stage left"));
    EXPECT_EQ(runUntilDone(mic.reset()).status, QStringLiteral("Resetting MCU"));
    // One line per command, in call order, so a command that wrote twice or not at all fails the
    // comparison.
    EXPECT_EQ(microphone.receivedLines(),
              QStringList({"ping", "dect ipei read", "sysid get", "name", "ver", "shadeon", "dect locale",
                           "base_station", "battery", "watchdog", "watchdog off", "watchdog on", "beep 1000 500 3",
                           "led_test", "name \"Stage left\"", "mcu reset"}));
}

// Each ctrl() is a new controller, so the name and hibernation seen after close and open come from
// the microphone's own state.
TEST_F(MicCtrlTest, TheMicrophoneKeepsItsStateAcrossPortOpens) {
    runUntilDone(ctrl().setName(QStringLiteral("Hall")));
    runUntilDone(ctrl().setHibernation(false));
    target->close();
    open();
    EXPECT_EQ(runUntilDone(ctrl().name()).name, QStringLiteral("Hall"));
    EXPECT_FALSE(runUntilDone(ctrl().hibernation()).hibernation);
}

TEST_F(MicCtrlTest, AnUnlockedMicrophoneHasNoBaseStation) {
    microphone.state().rfpi.reset();
    EXPECT_EQ(runUntilDone(ctrl().baseStationId()).rfpi, QStringLiteral("n/a"));
}

TEST_F(MicCtrlTest, TheFirstPatternWinsWhereverItStands) {
    // With the console silenced, the only text the wait sees is what sendLater pushes.
    microphone.console().silent = true;
    // The expected RFPI shows its pattern winning even though the "Not locked" text comes earlier
    // in the same chunk.
    sendLater(microphone, {"Not locked to any base station\r\nRFPI: 0A-0B-0C-0D-0E\r\n"});
    EXPECT_EQ(runUntilDone(ctrl().baseStationId()).rfpi, QStringLiteral("0A-0B-0C-0D-0E"));
}

TEST_F(MicCtrlTest, AReplyCutIntoChunksInsideThePhraseStillMatches) {
    microphone.console().silent = true;
    // The status word is split "VE" | "RY LOW" and the millivolts "34" | "12". They parse as "VERY
    // LOW" and 3412.
    sendLater(microphone, {"Battery level is VE", "RY LOW (34", "12 mV)\r\n"});
    const ks::MicBatteryResult battery = runUntilDone(ctrl().batteryLvl());
    EXPECT_EQ(battery.status, QStringLiteral("VERY LOW"));
    EXPECT_EQ(battery.val, 3412);
}

TEST_F(MicCtrlTest, DotsInRepliesStopAtTheLineEnd) {
    microphone.console().silent = true;
    // "A >>" followed by ">>>" on the next line only matches if a pattern could cross "\r\n".
    // Getting "Front row" shows it cannot.
    sendLater(microphone, {"<<< Handset name: A >>\r\n>>>\r\n", "<<< Handset name: Front row >>>\r\n"});
    EXPECT_EQ(runUntilDone(ctrl().name()).name, QStringLiteral("Front row"));
}

// The reply is held for more than three of the 300 ms limits, well inside the overall ten, while
// the microphone's trace lines keep coming from a thread of its own.
TEST_F(MicCtrlTest, TheWaitLastsWhileChunksKeepComing) {
    microphone.console().traceEvery = 50ms;
    microphone.holdReplies();
    QTimer::singleShot(1s, [this] { microphone.releaseReplies(); });
    QElapsedTimer clock;
    clock.start();
    // The beep only succeeds after replies are released at 1 s, so the elapsed check proves the
    // wait outlasted three 300 ms limits.
    EXPECT_TRUE(runUntilDone(ctrl(kShortLimit).beep()).status);
    EXPECT_GE(clock.elapsed(), 1000);
}

TEST_F(MicCtrlTest, ASlowMicrophoneThatPrintsTraceMeanwhileIsWaitedFor) {
    microphone.console().traceEvery = 50ms;
    microphone.holdReplies();
    QTimer::singleShot(1s, [this] { microphone.releaseReplies(); });
    EXPECT_EQ(runUntilDone(ctrl(kShortLimit).pid()).pid, QStringLiteral("0A:1B:2C:3D"));
}

TEST_F(MicCtrlTest, AMicrophoneTalkingAtTheLineRateWithoutAnsweringEndsTheWaitAtTenReplyLimits) {
    microphone.console().silent = true;
    // Endless text at 230400 baud with no answer, under a 250 ms limit. The check below expects
    // the failure no sooner than 2500 ms.
    microphone.output().setLineRate(230400);
    microphone.startTalking();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(failureOf(ks::MicCtrl(*target, logs.logger(), 250ms).ping()),
              QStringLiteral("ping: _debugCmd: no response (timeout)"));
    EXPECT_GE(clock.elapsed(), 2500);
    // Stops the talking so it cannot spill into later tests.
    microphone.stopTalking();
}

TEST_F(MicCtrlTest, SilenceFailsTheCommandWithItsLabel) {
    microphone.console().silent = true;
    EXPECT_EQ(failureOf(ctrl(kShortLimit).ping()), QStringLiteral("ping: _debugCmd: no response (timeout)"));
    EXPECT_EQ(failureOf(ctrl(kShortLimit).ledTest()), QStringLiteral("ledTest: _debugCmd: no response (timeout)"));
    EXPECT_EQ(failureOf(ctrl(kShortLimit).setHibernation(true)),
              QStringLiteral("setHibernation: _debugCmd: no response (timeout)"));
    // The reset failure carries no "reset:" label, unlike the other three commands.
    EXPECT_EQ(failureOf(ctrl(kShortLimit).reset()), QStringLiteral("_debugCmd: no response (timeout)"));
}

TEST_F(MicCtrlTest, TheLedTestTakesAnyChunkAsItsAnswer) {
    microphone.console().silent = true;
    // A single "x" is enough for the LED test to report success.
    sendLater(microphone, {"x"});
    EXPECT_TRUE(runUntilDone(ctrl().ledTest()).status);
}

TEST_F(MicCtrlTest, AnEchoOfTheCommandIsOrdinaryText) {
    // The echoed command line arrives ahead of the reply and must not be taken for it.
    microphone.console().echo = true;
    microphone.console().wholeReplyChunks = true;
    EXPECT_EQ(runUntilDone(ctrl().region()).locale, QStringLiteral("EU"));
}

TEST_F(MicCtrlTest, UnpluggingDuringAWaitFailsIt) {
    microphone.console().silent = true;
    QTimer::singleShot(20ms, [this] { microphone.unplug(); });
    // The unplug lands at 20 ms, mid-wait, and the failure text carries the command's "name:"
    // label.
    EXPECT_EQ(failureOf(ctrl().name()), QStringLiteral("name: Was the serial device unpluged?"));
}

TEST_F(MicCtrlTest, UnpluggingDuringAResetFailsWithTheLinkErrorItself) {
    microphone.console().silent = true;
    QTimer::singleShot(20ms, [this] { microphone.unplug(); });
    try {
        runUntilDone(ctrl().reset());
        ADD_FAILURE() << "the reset did not fail";
    } catch (const ks::MicTargetError &error) {
        EXPECT_EQ(error.message(), ks::MicTarget::kUnpluggedMessage);
    }
}

TEST_F(MicCtrlTest, AFailedWriteLeavesNoWaitBehind) {
    microphone.unplug();
    mic_test::settle();
    ks::MicCtrl mic = ctrl();
    bool threw = false;
    try {
        // With the port already unplugged, ping throws SerialPortError from the call itself,
        // before the task is awaited.
        auto task = mic.ping();
    } catch (const ks::SerialPortError &) {
        threw = true;
    }
    EXPECT_TRUE(threw);
    // No listener remains on the stream, so the reply wait was removed when the write failed.
    EXPECT_FALSE(target->stream().hasListener());
}

TEST_F(MicCtrlTest, NamesOfOneToSixteenSendableCharactersAreSent) {
    // Sixteen is the kMaxNameLength bound, and a non-ASCII character such as é is still accepted.
    const QString sixteen(16, u'n');
    EXPECT_EQ(runUntilDone(ctrl().setName(sixteen)).newName, sixteen);
    EXPECT_EQ(runUntilDone(ctrl().setName(QStringLiteral("Café 2"))).newName, QStringLiteral("Café 2"));
    EXPECT_EQ(microphone.state().name, QStringLiteral("Café 2"));
}

TEST_F(MicCtrlTest, AnUnsendableNameIsRefusedBeforeAnythingIsWritten) {
    const struct {
        QString name;
        QString failure;
    } cases[] = {
        {QString(), QStringLiteral("setName: Name cannot be empty")},
        {QString(17, u'n'), QStringLiteral("setName: Name too long")},
        {QStringLiteral("a\"\rwatchdog on\r\"x"), QStringLiteral("setName: Name too long")},
        {QStringLiteral("a\"\rwatchdog on"), QStringLiteral("setName: Name holds a character that cannot be sent")},
        {QStringLiteral("two\nlines"), QStringLiteral("setName: Name holds a character that cannot be sent")},
        {QStringLiteral("tab\there"), QStringLiteral("setName: Name holds a character that cannot be sent")},
        {QStringLiteral("Łódź"), QStringLiteral("setName: Name holds a character that cannot be sent")},
    };
    for (const auto &c : cases) {
        QString failure;
        try {
            // setName throws MicCtrlException at call time, before any task runs.
            auto task = ctrl().setName(c.name);
        } catch (const ks::MicCtrlException &refused) {
            failure = refused.toString();
        }
        EXPECT_EQ(failure, c.failure) << c.name.toStdString();
    }
    mic_test::settle();
    // After settling, the microphone has received nothing and keeps its old name.
    EXPECT_TRUE(microphone.receivedLines().isEmpty());
    EXPECT_EQ(microphone.state().name, QStringLiteral("Mic 1"));
}

TEST_F(MicCtrlTest, TheDirectoryListingNamesTheUpdateFileOnlyAsItsLastEntry) {
    EXPECT_EQ(runUntilDone(ctrl().fileExists()).file, QStringLiteral("n/a"));
    microphone.state().files.insert(QStringLiteral("/update.cyacd"), QByteArray(10240, 'u'));
    const ks::MicFileResult found = runUntilDone(ctrl().fileExists());
    EXPECT_EQ(found.file, QStringLiteral("update.cyacd"));
    EXPECT_EQ(found.size, 10240);
    // "/zz.log" becomes the last entry, so the update file is no longer reported and the size
    // falls back to 0.
    microphone.state().files.insert(QStringLiteral("/zz.log"), QByteArray(3, 'z'));
    const ks::MicFileResult hidden = runUntilDone(ctrl().fileExists());
    EXPECT_EQ(hidden.file, QStringLiteral("n/a"));
    EXPECT_EQ(hidden.size, 0);
}

TEST_F(MicCtrlTest, ACommandLogsItsNameAndWhatItSends) {
    runUntilDone(ctrl().setHibernation(true));
    // The CONFIG line holds the label and argument, the FINE line the text sent, and FINEST lines
    // the buffer.
    EXPECT_TRUE(logs.lines.contains(QStringLiteral("CONFIG micctrl: setHibernation: true")));
    EXPECT_TRUE(logs.lines.contains(QStringLiteral("FINE _debugCmd: watchdog on")));
    EXPECT_TRUE(logs.lines.filter(QStringLiteral("FINEST micctrl, buf: ")).size() >= 1);
}

TEST(MicCtrlDefaults, RepliesAreWaitedForTwoSecondsAfterTheLastChunk) {
    EXPECT_EQ(ks::MicCtrl::kReplyTimeout, 2000ms);
    EXPECT_EQ(ks::MicCtrl::kMaxNameLength, 16);
}
