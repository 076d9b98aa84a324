/*
 * Drives the connected-microphone panel through the shared screen fixture. Each test starts with
 * the microphones tab shown and a microphone connected through the service, then finds visible
 * items by object name, clicks or types into them, and checks three things: the text shown, the
 * lines the simulated microphone received, and the lines written to presentationLog. replaceInfo
 * swaps the microphone's record, so a test can watch the panel follow a new name, battery, model,
 * version or privacy value. RegistrationTest also waits for the reply to the status check before
 * each test, so raw chunks sent later stay separate from it, and MoreInfoTest adds a helper that
 * opens the details dialog.
 */
#include "mic_screen_fixture.h"

#include <QColor>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QTest>

namespace mic_screens_test {
namespace {

// Fixture whose SetUp leaves a connected panel on screen; its helpers wrap the name-editing,
// battery-colour and console checks that several tests repeat.
class ConnectedPanelTest : public MicScreenTest {
protected:
    void SetUp() override {
        MicScreenTest::SetUp();
        // Set before the tab is shown and the connection made, so the setting is already in force
        // for the connection's first replies.
        microphone.console().wholeReplyChunks = true;
        showMicrophonesTab();
        connectByService();
    }

    // Reads the item's color property as a QColor, so it can be compared with a QColor built from
    // the hex strings in the battery cases.
    QColor batteryColour() const {
        return findVisible(QStringLiteral("batteryValue"))->property("color").value<QColor>();
    }
    // A failed ASSERT here returns only from this helper; the test is still marked failed, but its
    // remaining lines run.
    void startEditing() {
        click(findVisible(QStringLiteral("editNameButton")));
        ASSERT_TRUE(waitFor([this] { return shown(QStringLiteral("nameField")); }));
    }
    // Waiting for nameText to come back is how tests detect that editing ended, whether by submit,
    // cancel or tap outside; the 10s bound leaves room for a rename round trip to the microphone.
    void waitForNameShown() {
        ASSERT_TRUE(waitFor([this] { return shown(QStringLiteral("nameText")); }, 10s));
    }
    // By default sends K with Control, Alt and Meta, the same combination as kDefaultChord in the
    // chord parser tests; other modifiers can be passed to send K with a different set.
    void pressChord(Qt::KeyboardModifiers modifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier) {
        pressKey(Qt::Key_K, modifiers);
    }
    bool consoleShown() const { return shown(QStringLiteral("micConsoleArea")); }
};

// Besides the fixed texts, checks that the buttons pair up in width: Firmware Update with More
// Info, and Start Registration with Disconnect.
TEST_F(ConnectedPanelTest, ShowsNameVersionBatteryLegendAndTheFourButtons) {
    EXPECT_EQ(textOf(QStringLiteral("nameText")), QStringLiteral("Mic 1"));
    EXPECT_EQ(textOf(QStringLiteral("micVersionWidget")), QStringLiteral("v1.23"));
    EXPECT_EQ(textOf(QStringLiteral("batteryValue")), QStringLiteral("GOOD"));
    EXPECT_EQ(textOf(QStringLiteral("batteryStar")), QStringLiteral("*"));
    // The legend strings carry leading spaces and embedded line breaks, and the comparison is
    // exact down to that whitespace.
    EXPECT_EQ(textOf(QStringLiteral("batteryLegendGood")), QStringLiteral("  GOOD: Microphone may be\n  updated."));
    EXPECT_EQ(textOf(QStringLiteral("batteryLegendLow")),
              QStringLiteral("  LOW/VERY LOW:\n  Microphone\n  must be charged before\n  updating."));
    EXPECT_EQ(textOf(QStringLiteral("firmwareUpdateButton")), QStringLiteral("Firmware Update"));
    EXPECT_EQ(textOf(QStringLiteral("moreInfoButton")), QStringLiteral("More Info"));
    EXPECT_EQ(textOf(QStringLiteral("registrationButton")), QStringLiteral("Start Registration"));
    EXPECT_EQ(textOf(QStringLiteral("DisconnectBtn")), QStringLiteral("Disconnect"));
    EXPECT_EQ(findVisible(QStringLiteral("firmwareUpdateButton"))->width(), findVisible(QStringLiteral("moreInfoButton"))->width());
    EXPECT_EQ(findVisible(QStringLiteral("registrationButton"))->width(), findVisible(QStringLiteral("DisconnectBtn"))->width());
}

TEST_F(ConnectedPanelTest, ShowsTheModelsPicture) {
    // The picture may not be ready on the first check, so the status is polled before the source
    // is compared with the resource path for the connected model.
    ASSERT_TRUE(waitFor([this] {
        return findVisible(QStringLiteral("micPicture"))->property("status").toInt() == 1; // Image.Ready
    }));
    EXPECT_EQ(findVisible(QStringLiteral("micPicture"))->property("source").toUrl(),
              QUrl(QStringLiteral("qrc:/assets/images/Pelarine Handheld Microphone_resized.png")));
}

// A model with no entry in the picture map leaves the source empty, while the name and battery
// fields keep their values.
TEST_F(ConnectedPanelTest, AModelMissingFromTheMapLeavesThePictureEmptyAndTheRestShown) {
    replaceInfo([](tidewell::MicInfo &info) { info.model = QStringLiteral("Zorbel"); });
    ASSERT_TRUE(waitFor([this] { return findVisible(QStringLiteral("micPicture"))->property("source").toUrl().isEmpty(); }));
    EXPECT_EQ(textOf(QStringLiteral("nameText")), QStringLiteral("Mic 1"));
    EXPECT_EQ(textOf(QStringLiteral("batteryValue")), QStringLiteral("GOOD"));
}

// One battery reading and what the panel should make of it: reported goes into the record (nullopt
// means no reading), text and colour are what is shown, and warned says whether one invalid-level
// warning is expected.
struct BatteryCase {
    std::optional<QString> reported;
    QString text;
    QString colour;
    bool warned;
};

// Known levels get their own colours; a missing reading and an unknown one both show n/a in
// #9E9E9E, but only the unknown one, such as FULL, logs a warning.
TEST_F(ConnectedPanelTest, ShowsEachBatteryLevelInItsColour) {
    const BatteryCase cases[] = {
        {QStringLiteral("GOOD"), QStringLiteral("GOOD"), QStringLiteral("#4CAF50"), false},
        {QStringLiteral("LOW"), QStringLiteral("LOW"), QStringLiteral("#FF9800"), false},
        {QStringLiteral("VERY LOW"), QStringLiteral("VERY LOW"), QStringLiteral("#F44336"), false},
        {std::nullopt, QStringLiteral("n/a"), QStringLiteral("#9E9E9E"), false},
        {QStringLiteral("FULL"), QStringLiteral("n/a"), QStringLiteral("#9E9E9E"), true},
    };
    for (const BatteryCase &battery : cases) {
        // The log is cleared on each pass so the warning count below covers only the current case.
        presentationLog.lines.clear();
        replaceInfo([&](tidewell::MicInfo &info) { info.battery = battery.reported; });
        // Used only to label failure output; the case without a reading prints as none.
        const QString name = battery.reported.value_or(QStringLiteral("none"));
        EXPECT_EQ(textOf(QStringLiteral("batteryValue")), battery.text) << name.toStdString();
        EXPECT_EQ(batteryColour(), QColor(battery.colour)) << name.toStdString();
        EXPECT_EQ(textOf(QStringLiteral("batteryStar")), QStringLiteral("*"));
        int warnings = 0;
        for (const QString &line : presentationLog.lines) {
            // The boolean adds 0 or 1, so warnings counts the matching lines; for FULL it must
            // come to exactly 1, and for every other case to 0.
            warnings += line.startsWith(QStringLiteral("WARNING")) && line.contains(QStringLiteral("Invalid battery level: FULL"));
        }
        EXPECT_EQ(warnings, battery.warned ? 1 : 0) << name.toStdString();
    }
}

// Seventeen letters typed over the selected text leave the first sixteen. Return then submits
// them, and both the microphone's stored name and the shown name become the sixteen letters.
TEST_F(ConnectedPanelTest, TheNameFieldTakesSixteenCharactersAndRefusesASeventeenth) {
    startEditing();
    QQuickItem *field = findVisible(QStringLiteral("nameField"));
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("Mic 1"));
    EXPECT_TRUE(field->hasActiveFocus());
    // Selecting all first makes the typed letters replace Mic 1 rather than follow it, so the
    // field's length limit is reached by the typed text alone.
    QMetaObject::invokeMethod(field, "selectAll");
    typeText(QStringLiteral("ABCDEFGHIJKLMNOPQ"));
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("ABCDEFGHIJKLMNOP"));
    pressKey(Qt::Key_Return);
    waitForNameShown();
    EXPECT_EQ(microphone.state().name, QStringLiteral("ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(textOf(QStringLiteral("nameText")), QStringLiteral("ABCDEFGHIJKLMNOP"));
    EXPECT_TRUE(logged(presentationLog, QStringLiteral("CONFIG Name edit button pressed")));
    EXPECT_TRUE(logged(presentationLog, QStringLiteral("CONFIG Name submit by keypress (enter)")));
}

// An empty submission reaches the microphone as a single blank, which the panel shows as empty
// text.
TEST_F(ConnectedPanelTest, SubmittingAnEmptyFieldClearsTheNameAndShowsItEmpty) {
    startEditing();
    findVisible(QStringLiteral("nameField"))->setProperty("text", QString());
    click(findVisible(QStringLiteral("submitNameButton")));
    waitForNameShown();
    EXPECT_EQ(microphone.state().name, QStringLiteral(" "));
    EXPECT_EQ(textOf(QStringLiteral("nameText")), QString());
    EXPECT_TRUE(logged(presentationLog, QStringLiteral("CONFIG Name submit by button")));
}

// A name of one blank shows as empty, a missing name shows n/a, and editing then starts from the
// text n/a in the field.
TEST_F(ConnectedPanelTest, ANameOfOneBlankShowsEmptyAndNoNameShowsNotAvailable) {
    replaceInfo([](tidewell::MicInfo &info) { info.name = QStringLiteral(" "); });
    EXPECT_EQ(textOf(QStringLiteral("nameText")), QString());
    replaceInfo([](tidewell::MicInfo &info) { info.name = std::nullopt; });
    EXPECT_EQ(textOf(QStringLiteral("nameText")), QStringLiteral("n/a"));
    startEditing();
    EXPECT_EQ(findVisible(QStringLiteral("nameField"))->property("text").toString(), QStringLiteral("n/a"));
}

// Both ways of ending the edit keep Mic 1, and joining the received lines checks that no
// handset_name command reached the microphone at all.
TEST_F(ConnectedPanelTest, CancelAndATapOutsideEndEditingWithoutRenaming) {
    startEditing();
    click(findVisible(QStringLiteral("cancelNameButton")));
    waitForNameShown();
    startEditing();
    click(findVisible(QStringLiteral("batteryLegend")));
    waitForNameShown();
    EXPECT_EQ(microphone.state().name, QStringLiteral("Mic 1"));
    EXPECT_FALSE(microphone.receivedLines().join(u'\n').contains(QStringLiteral("handset_name")));
    EXPECT_TRUE(logged(presentationLog, QStringLiteral("CONFIG Name edit cancel by button")));
    EXPECT_TRUE(logged(presentationLog, QStringLiteral("CONFIG Name edit cancel by tap outside")));
}

// Replies are held so the rename is still in flight. A tap outside at that point leaves the busy
// indicator up and logs no cancel, and the rename completes once the replies are released.
TEST_F(ConnectedPanelTest, ATapOutsideWhileTheRenameRunsCancelsNothing) {
    startEditing();
    findVisible(QStringLiteral("nameField"))->setProperty("text", QStringLiteral("Hall B"));
    holdMicrophoneReplies();
    click(findVisible(QStringLiteral("submitNameButton")));
    // Both conditions are needed: the click on the legend must land while the request is sent but
    // still unanswered.
    ASSERT_TRUE(waitFor([this] { return shown(QStringLiteral("nameBusyIndicator")) && replyHeld(); }));
    click(findVisible(QStringLiteral("batteryLegend")));
    EXPECT_TRUE(shown(QStringLiteral("nameBusyIndicator")));
    microphone.releaseReplies();
    waitForNameShown();
    EXPECT_EQ(microphone.state().name, QStringLiteral("Hall B"));
    EXPECT_EQ(textOf(QStringLiteral("nameText")), QStringLiteral("Hall B"));
    EXPECT_FALSE(logged(presentationLog, QStringLiteral("CONFIG Name edit cancel by tap outside")));
}

// The first press shows the console and logs enabled: false, and the second logs enabled: true;
// the console is still shown after the second press.
TEST_F(ConnectedPanelTest, TheChordShowsTheConsoleAndLogsTheFlagOfTheLastBuild) {
    EXPECT_FALSE(consoleShown());
    pressChord();
    ASSERT_TRUE(waitFor([this] { return consoleShown(); }));
    EXPECT_TRUE(logged(presentationLog, QStringLiteral("CONFIG Console shortcut pressed (enabled: false)")));
    pressChord();
    EXPECT_TRUE(logged(presentationLog, QStringLiteral("CONFIG Console shortcut pressed (enabled: true)")));
    EXPECT_TRUE(consoleShown());
}

TEST_F(ConnectedPanelTest, TheChordWithAFurtherKeyHeldDoesNothing) {
    activateWindow();
    // J goes down with the chord's modifiers before K, so K arrives while a further key is held.
    QTest::keyPress(window_, Qt::Key_J, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    QTest::keyPress(window_, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    QTest::keyRelease(window_, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    QTest::keyRelease(window_, Qt::Key_J, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    EXPECT_FALSE(consoleShown());
    EXPECT_FALSE(loggedStart(presentationLog, QStringLiteral("CONFIG Console shortcut pressed")));
    // Once the further key is up, the chord works again.
    pressChord();
    EXPECT_TRUE(waitFor([this] { return consoleShown(); }));
}

// K is held first, then each modifier goes down with the modifiers already held in its event; the
// console appears only once Control completes the set.
TEST_F(ConnectedPanelTest, TheChordWorksWithTheModifierKeysPressedInAnyOrder) {
    activateWindow();
    QTest::keyPress(window_, Qt::Key_K);
    QTest::keyPress(window_, Qt::Key_Meta, Qt::NoModifier);
    QTest::keyPress(window_, Qt::Key_Alt, Qt::MetaModifier);
    EXPECT_FALSE(consoleShown());
    QTest::keyPress(window_, Qt::Key_Control, Qt::MetaModifier | Qt::AltModifier);
    EXPECT_TRUE(waitFor([this] { return consoleShown(); }));
    // K is released at the end so it is not left down.
    QTest::keyRelease(window_, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

TEST_F(ConnectedPanelTest, TheChordWorksWithTheRightHandModifierKeys) {
    activateWindow();
    // Qt names either hand's Control and Alt alike and the right Super key Key_Super_R; QTest has
    // no text for the latter, so the window gets the events as the platform sends them.
    const auto press = [this](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        // The event carries no text and is delivered synchronously by sendEvent, so the console
        // check right after sees its effect.
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(window_, &event);
    };
    // Right Super goes down with no modifiers, then Control and Alt each carry the modifiers
    // already held; only K with all three shows the console.
    press(Qt::Key_Super_R, Qt::NoModifier);
    press(Qt::Key_Control, Qt::MetaModifier);
    press(Qt::Key_Alt, Qt::MetaModifier | Qt::ControlModifier);
    EXPECT_FALSE(consoleShown());
    press(Qt::Key_K, Qt::MetaModifier | Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(waitFor([this] { return consoleShown(); }));
}

TEST_F(ConnectedPanelTest, TheChordWorksAfterAShiftedKeyWhoseShiftWasLetGoFirst) {
    activateWindow();
    // As a keyboard sends Shift+2 with Shift let go first: the key goes down as "@" and comes
    // up as "2", with the same scan code.
    constexpr quint32 kShiftScanCode = 50;
    // Press and release of the key share this scan code while their key and text differ. The chord
    // must still work afterwards, which would fail if the key were still counted as held, as the
    // test with a further key held shows.
    constexpr quint32 kTwoScanCode = 11;
    const auto send = [this](QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers, quint32 scanCode,
                             const QString &text) {
        QKeyEvent event(type, key, modifiers, scanCode, 0, 0, text);
        QCoreApplication::sendEvent(window_, &event);
    };
    send(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, kShiftScanCode, QString());
    send(QEvent::KeyPress, Qt::Key_At, Qt::ShiftModifier, kTwoScanCode, QStringLiteral("@"));
    send(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier, kShiftScanCode, QString());
    send(QEvent::KeyRelease, Qt::Key_2, Qt::NoModifier, kTwoScanCode, QStringLiteral("2"));
    pressChord();
    EXPECT_TRUE(waitFor([this] { return consoleShown(); }));
}

// The chord still shows the console while the text field has focus and receives the key input.
TEST_F(ConnectedPanelTest, TheChordWorksWhileTheNameFieldHasFocus) {
    startEditing();
    ASSERT_TRUE(findVisible(QStringLiteral("nameField"))->hasActiveFocus());
    pressChord();
    EXPECT_TRUE(waitFor([this] { return consoleShown(); }));
}

// Return submits the unchanged name; the chord must still work after that key press.
TEST_F(ConnectedPanelTest, TheChordWorksAgainAfterARenameByEnter) {
    startEditing();
    pressKey(Qt::Key_Return);
    waitForNameShown();
    pressChord();
    EXPECT_TRUE(waitFor([this] { return consoleShown(); }));
}

// A disconnect shows the hint and leaves the microphone's watchdog enabled; a new connection then
// finds the console still shown.
TEST_F(ConnectedPanelTest, TheConsoleStaysShownAcrossADisconnectAndANewConnection) {
    pressChord();
    ASSERT_TRUE(waitFor([this] { return consoleShown(); }));
    click(findVisible(QStringLiteral("DisconnectBtn")));
    ASSERT_TRUE(waitFor([this] { return hintShown(); }));
    EXPECT_TRUE(logged(presentationLog, QStringLiteral("CONFIG Disconnect button pressed")));
    EXPECT_TRUE(microphone.state().watchdogEnabled);
    connectByService();
    EXPECT_TRUE(consoleShown());
}

// Adds a check that the panel logged the status check's reply, plus helpers that read the button
// label and feed raw chunks from the microphone.
class RegistrationTest : public ConnectedPanelTest {
protected:
    void SetUp() override {
        ConnectedPanelTest::SetUp();
        // The reply to the status check is in, so no chunk of a test joins it.
        ASSERT_TRUE(waitFor([this] { return logged(presentationLog, QStringLiteral("INFO Received response: Handset idle")); }));
    }

    QString label() const { return textOf(QStringLiteral("registrationButton")); }
    // Sends the chunk and waits until the panel has logged it.
    void receive(const QByteArray &chunk) {
        // The expected line is the chunk read as Latin-1 and trimmed; for example, "Registration
        // aborted\r\n" becomes "INFO Received response: Registration aborted".
        const QString logLine = QStringLiteral("INFO Received response: ") + QString::fromLatin1(chunk).trimmed();
        // Counting beforehand makes a chunk that repeats an earlier log line wait for a new copy,
        // instead of passing on the old one.
        const qsizetype before = presentationLog.lines.count(logLine);
        microphone.sendRaw(chunk);
        ASSERT_TRUE(waitFor([&] { return presentationLog.lines.count(logLine) > before; }));
    }
};

// The status check is sent once when the panel shows, and its log line keeps the trailing carriage
// return.
TEST_F(RegistrationTest, SendsTheStatusCheckWhenShown) {
    ASSERT_TRUE(waitFor([this] { return linesReceived(QStringLiteral("STATUS")) == 1; }));
    EXPECT_TRUE(logged(presentationLog, QStringLiteral("INFO Sent status check command: STATUS\r")));
}

// Each chunk is judged on its own. Registration mode gives Stop, an abort gives Start, and a chunk
// holding both gives Stop. An abort split over two chunks changes nothing, an abort inside a
// handset-name line still gives Start, and a split "registration mode" changes nothing.
TEST_F(RegistrationTest, TheLabelFollowsEachChunkOnItsOwn) {
    struct Step {
        QByteArray chunk;
        QString label;
    };
    const Step steps[] = {
        {"Entering registration mode\r\n", QStringLiteral("Stop Registration")},
        {"Registration aborted\r\n", QStringLiteral("Start Registration")},
        {"Registration aborted, registration mode\r\n", QStringLiteral("Stop Registration")},
        {"Registration ab", QStringLiteral("Stop Registration")},
        {"orted\r\n", QStringLiteral("Stop Registration")},
        {"<<< Handset name: Registration aborted >>>\r\n", QStringLiteral("Start Registration")},
        {"registration ", QStringLiteral("Start Registration")},
        {"mode\r\n", QStringLiteral("Start Registration")},
    };
    for (const Step &step : steps) {
        receive(step.chunk);
        EXPECT_EQ(label(), step.label) << step.chunk.toStdString();
    }
}

// The first press sends one REGISTER and the microphone reports registering; the second press
// brings the label back to Start and the microphone stops registering.
TEST_F(RegistrationTest, APressSendsRegisterAndTheReplySwitchesTheLabel) {
    click(findVisible(QStringLiteral("registrationButton")));
    ASSERT_TRUE(waitFor([this] { return label() == QStringLiteral("Stop Registration"); }));
    EXPECT_EQ(linesReceived(QStringLiteral("REGISTER")), 1);
    EXPECT_TRUE(microphone.state().registering);
    EXPECT_TRUE(logged(presentationLog, QStringLiteral("INFO Sent command: REGISTER\r")));
    click(findVisible(QStringLiteral("registrationButton")));
    ASSERT_TRUE(waitFor([this] { return label() == QStringLiteral("Start Registration"); }));
    EXPECT_FALSE(microphone.state().registering);
}

// Leaving for the network devices tab hides the panel, and showing the microphones tab again sends
// a second STATUS.
TEST_F(RegistrationTest, ShowingTheTabAgainSendsANewStatusCheck) {
    ASSERT_TRUE(waitFor([this] { return linesReceived(QStringLiteral("STATUS")) == 1; }));
    click(find(QStringLiteral("networkDevicesTabButton")));
    ASSERT_TRUE(waitFor([this] { return !panelShown(); }));
    showMicrophonesTab();
    ASSERT_TRUE(waitFor([this] { return linesReceived(QStringLiteral("STATUS")) == 2; }));
}

TEST_F(RegistrationTest, RefusedWritesAreLoggedAndChangeNothing) {
    // The link refuses every write from here on, while the connection is still held.
    connectionRepo()->state()->target->port().close();
    click(find(QStringLiteral("networkDevicesTabButton")));
    ASSERT_TRUE(waitFor([this] { return !panelShown(); }));
    showMicrophonesTab();
    ASSERT_TRUE(waitFor([this] { return panelShown(); }));
    // Reshowing the tab attempts a status check, which logs this warning and leaves the label at
    // Start.
    EXPECT_TRUE(loggedStart(presentationLog, QStringLiteral("WARNING MicRegistrationBtnWidget: status check not sent: ")))
        << presentationLog.lines.join(u'\n').toStdString();
    EXPECT_EQ(label(), QStringLiteral("Start Registration"));

    click(findVisible(QStringLiteral("registrationButton")));
    // Pressing the button then logs a SEVERE line, sends no REGISTER and leaves the label
    // unchanged.
    ASSERT_TRUE(waitFor([this] { return loggedStart(presentationLog, QStringLiteral("SEVERE")); }));
    EXPECT_FALSE(logged(presentationLog, QStringLiteral("INFO Sent command: REGISTER\r")));
    EXPECT_EQ(linesReceived(QStringLiteral("REGISTER")), 0);
    EXPECT_EQ(label(), QStringLiteral("Start Registration"));
}

// Adds openMoreInfo, which presses More Info and waits until the details popup is open.
class MoreInfoTest : public ConnectedPanelTest {
protected:
    void openMoreInfo() {
        click(findVisible(QStringLiteral("moreInfoButton")));
        ASSERT_TRUE(waitFor([this] { return popupOpen(QStringLiteral("moreInfoDialog")); }));
    }
};

// Checks each value field against the connected microphone's record, then checks that the close
// button hides the dialog and that both presses were logged.
TEST_F(MoreInfoTest, ShowsTheMicrophonesValues) {
    openMoreInfo();
    EXPECT_EQ(textOf(QStringLiteral("productNameValue")), QStringLiteral("Pelarine Handheld Microphone"));
    EXPECT_EQ(textOf(QStringLiteral("modelValue")), QStringLiteral("Pelarine"));
    EXPECT_EQ(textOf(QStringLiteral("pidValue")), QStringLiteral("0A:1B:2C:3D"));
    EXPECT_EQ(textOf(QStringLiteral("ipeiValue")), QStringLiteral("02-4F-1A-33-9C"));
    EXPECT_EQ(textOf(QStringLiteral("rfpiValue")), QStringLiteral("01-22-33-44-55"));
    EXPECT_EQ(textOf(QStringLiteral("dectRegionValue")), QStringLiteral("EU"));
    EXPECT_EQ(textOf(QStringLiteral("shadeonModeValue")), QStringLiteral("A (Disabled)"));
    click(findVisible(QStringLiteral("closeButton")));
    ASSERT_TRUE(waitFor([this] { return !popupVisible(QStringLiteral("moreInfoDialog")); }));
    EXPECT_TRUE(logged(presentationLog, QStringLiteral("CONFIG More info button pressed")));
    EXPECT_TRUE(logged(presentationLog, QStringLiteral("CONFIG More info dialog close button pressed")));
}

// The privacy letter is shown with its meaning: B gives Enabled, an unrecognised letter such as E
// gives Unknown, and a missing one gives n/a (Unknown). A new record replaces the values while the
// dialog is open, including the version shown on the panel.
TEST_F(MoreInfoTest, ShowsThePrivacyLetterWithItsMeaningAndFollowsANewRecord) {
    openMoreInfo();
    const std::pair<std::optional<QString>, QString> cases[] = {
        {QStringLiteral("B"), QStringLiteral("B (Enabled)")},
        {QStringLiteral("E"), QStringLiteral("E (Unknown)")},
        {std::nullopt, QStringLiteral("n/a (Unknown)")},
    };
    for (const auto &[letter, expected] : cases) {
        replaceInfo([&](tidewell::MicInfo &info) { info.privacyMode = letter; });
        EXPECT_EQ(textOf(QStringLiteral("shadeonModeValue")), expected);
    }
    replaceInfo([](tidewell::MicInfo &info) { info.version = QStringLiteral("v1.24"); info.rfpi = std::nullopt; });
    EXPECT_EQ(textOf(QStringLiteral("rfpiValue")), QStringLiteral("n/a"));
    EXPECT_EQ(textOf(QStringLiteral("micVersionWidget")), QStringLiteral("v1.24"));
}

TEST_F(MoreInfoTest, ATapOutsideClosesIt) {
    openMoreInfo();
    // The click lands 10 pixels in from the window's bottom-left corner, a point taken to lie
    // outside the dialog.
    QTest::mouseClick(window_, Qt::LeftButton, {}, QPoint(10, window_->height() - 10));
    EXPECT_TRUE(waitFor([this] { return !popupVisible(QStringLiteral("moreInfoDialog")); }));
}

} // namespace
} // namespace mic_screens_test
