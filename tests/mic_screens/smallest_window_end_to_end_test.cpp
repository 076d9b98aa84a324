/*
 * Drives the microphone tab end to end in a window shrunk to projector size. Four simulated
 * microphones are plugged in on ports whose names differ in length, and a scan is started from its
 * button. Each found row must then show an untruncated port cell that stays inside the table, and
 * the table must not scroll. Next the first microphone is connected and its console is opened with
 * a key chord once the panel's status exchange has settled. Three commands with answers of growing
 * width are sent, and screenshots are taken after the list and after the console.
 */
#include "mic_window_size_fixture.h"

#include "capture_window.h"

#include <memory>
#include <vector>

namespace mic_screens_test {
namespace {

// Every test here resizes the window to this size in SetUp, before anything is shown.
const QSize kProjectorWindow(1024, 768);

struct FoundMicrophone {
    QString port;
    QString name;
    QString model;
    QString pid;
    QString ipei;
};

// The microphone tab of a window at 1024 x 768, as a projector's screen gives it: microphones
// found on ports of every kind, then one of them connected with its console open.
class MicSmallestWindowEndToEndTest : public MicWindowSizeTest {
protected:
    void SetUp() override {
        MicWindowSizeTest::SetUp();
        // If the resize fails an assertion, ASSERT_NO_FATAL_FAILURE ends SetUp, so the test body
        // does not run.
        ASSERT_NO_FATAL_FAILURE(resizeTo(kProjectorWindow));
    }

    // The fixture's microphone answers on the first port, a microphone of its own on each other.
    void plugIn(const std::vector<FoundMicrophone> &found) {
        // The first entry's port is mapped to the fixture's own microphone. found must not be
        // empty, because front() is read without a check.
        QList<std::pair<QString, QString>> ports{{found.front().port, microphone.path()}};
        for (std::size_t i = 1; i < found.size(); ++i) {
            micsim::MicState state;
            state.name = found[i].name;
            state.model = found[i].model;
            state.pid = found[i].pid;
            state.ipei = found[i].ipei;
            // Each extra microphone is built with i + 1 as its number, so the entries at indexes 1
            // to 3 get 2 to 4.
            others_.push_back(std::make_unique<micsim::SimulatedMicrophone>(state, static_cast<quint32>(i + 1)));
            // Socket names follow the index, giving mic1.sock to mic3.sock for four entries. The
            // simulators are kept in others_ so they keep answering after this call returns.
            others_.back()->listenOnSocket(socketDir.filePath(QStringLiteral("mic%1.sock").arg(i)));
            ports.append({found[i].port, others_.back()->path()});
        }
        // The whole port list is handed over in one call, after every extra simulator is already
        // listening.
        setPorts(ports);
    }

    QString consoleOutput() const {
        const QObject *model = findObject(QStringLiteral("micConsoleModel"));
        // Returns empty text when the console model is not found, so waits on its contents keep
        // polling instead of dereferencing null.
        return model == nullptr ? QString() : model->property("output").toString();
    }

    // Owns the simulators for every port after the first; they live as long as the fixture.
    std::vector<std::unique_ptr<micsim::SimulatedMicrophone>> others_;
};

TEST_F(MicSmallestWindowEndToEndTest, FoundMicrophonesShowTheirPortsAndTheConnectedOnesConsoleFits) {
    const std::vector<FoundMicrophone> found{
        {QStringLiteral("ttyUSB0"), QStringLiteral("Mic 1"), QStringLiteral("Pelarine"), QStringLiteral("0A:1B:2C:3D"),
         QStringLiteral("02-4F-1A-33-9C")},
        {QStringLiteral("ttyACM12"), QStringLiteral("Lapel 2"), QStringLiteral("Lorvi"), QStringLiteral("0B:44:19:7E"),
         QStringLiteral("02-51-77-0D-12")},
        {QStringLiteral("ttyS3"), QStringLiteral("Stage Left"), QStringLiteral("Pelarine"), QStringLiteral("0C:51:77:0D"),
         QStringLiteral("02-60-3B-19-A4")},
        {QStringLiteral("rfcomm0"), QStringLiteral("Hall B"), QStringLiteral("Lorvi"), QStringLiteral("0D:02:3E:91"),
         QStringLiteral("02-72-0C-5E-31")}};
    plugIn(found);
    microphone.console().wholeReplyChunks = true;
    showMicrophonesTab();
    scanWithButton();
    for (const FoundMicrophone &microphoneFound : found) {
        SCOPED_TRACE(microphoneFound.port.toStdString());
        // A row can appear only after the scan's probe on that port ends, so each row is waited
        // for up to ten seconds. SCOPED_TRACE tags any failure with the port.
        ASSERT_TRUE(waitFor([&] { return row(microphoneFound.port) != nullptr; }, 10s));
        const QQuickItem *cell = findVisible(QStringLiteral("portCell"), row(microphoneFound.port));
        EXPECT_FALSE(cell->property("truncated").toBool());
        EXPECT_TRUE(withinView(cell, tableView()));
    }
    // Checked once after all rows exist: all four rows must fit without the table scrolling.
    EXPECT_FALSE(scrolls(tableView()));
    waitForFrames(2);
    EXPECT_TRUE(testing_support::captureWindow(*window_, QStringLiteral("mic-1024x768-found")));

    // Connects the row for the first port, which is the fixture's own microphone, whose received
    // lines and output are watched below.
    click(findVisible(QStringLiteral("ConnectBtn"), row(found.front().port)));
    ASSERT_TRUE(waitFor([this] { return panelShown(); }, 10s));
    ASSERT_TRUE(waitFor([this] { return findVisible(QStringLiteral("micPicture"))->property("status").toInt() == 1; }));
    // The panel's own status check is answered before the console opens.
    ASSERT_TRUE(waitFor([this] {
        // Waits until STATUS has arrived and the microphone's output has drained, so the console's
        // first command is not mixed with the status reply.
        return microphone.receivedLines().contains(QStringLiteral("STATUS")) && microphone.output().idle();
    }));
    findVisible(QStringLiteral("micUpdateWidget"))->forceActiveFocus();
    // The chord goes to the focused update widget; the console counts as open once its input field
    // is shown.
    pressKey(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    ASSERT_TRUE(waitFor([this] { return shown(QStringLiteral("consoleInput")); }));
    waitForFrames(1);
    // An empty list means no part of the console lies outside the view at this size.
    EXPECT_EQ(consolePartsOutOfView(), QStringList());
    EXPECT_FALSE(scrolls(panelView()));
    // Answers of every width: short ones, one that nearly fills a line, and one that wraps.
    const std::pair<QString, QString> commands[] = {
        {QStringLiteral("ver"), QStringLiteral("*** Pelarine Firmware v1.23 ***")},
        {QStringLiteral("dect ipei read"), QStringLiteral("IdNumber(RFPI/IPEI) = ")},
        {QStringLiteral("show me a rather long answer"),
         QStringLiteral("!! Unknown command: show me a rather long answer !!")}};
    for (const auto &[command, answer] : commands) {
        click(findVisible(QStringLiteral("consoleInput")));
        typeText(command);
        click(findVisible(QStringLiteral("consoleSendButton")));
        // Each answer must appear in the console output before the next command is typed, so
        // replies never overlap.
        ASSERT_TRUE(waitFor([this, &answer] { return consoleOutput().contains(answer); }));
    }
    waitForFrames(2);
    EXPECT_TRUE(testing_support::captureWindow(*window_, QStringLiteral("mic-1024x768-console")));
}

} // namespace
} // namespace mic_screens_test
