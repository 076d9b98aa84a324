/*
 * Drives the feedback form opened from the about bar's button: filling its fields, submitting,
 * cancelling, and what the crash client then sends to an EnvelopeReceiver. Tests open the form,
 * focus and type into fields, and press buttons. They then check the name and email stored in
 * QSettings, the snack bars and message area, the logged warnings, and the envelopes, which
 * received() sorts into events and user reports. Failures come from a receiver that refuses, is
 * gone, or stays silent, or from a FailingFeedbackChannel put into the container in place of the
 * usual channel.
 */
#include "envelope_receiver.h"
#include "log_capture.h"
#include "screen_fixture.h"

#include "ks_tidewell_app/src/common_widgets/seams/user_feedback_channel.h"
#include "ks_tidewell_app/src/features/crash_reporting/application/crash_reporter.h"

#include "ks_firmware_loader/src/async/completer.h"
#include "ks_firmware_loader/src/async/exceptions.h"

#include <QFont>
#include <QJsonObject>
#include <QSettings>

#include <chrono>
#include <functional>

#include <gtest/gtest.h>

namespace {

using testing_support::EnvelopeReceiver;
using testing_support::ReceivedEnvelope;

// The text each mandatory-field error label must show.
const QString kMandatory = QStringLiteral("Field mandatory");

// Counts of matching items plus the last one of each kind, as gathered by received().
struct Received {
    int events = 0;
    QJsonObject feedback;
    int feedbacks = 0;
    QString eventId;
};

// The "User feedback" events and user reports the service has received.
Received received(const EnvelopeReceiver &receiver) {
    Received seen;
    for (const ReceivedEnvelope &envelope : receiver.envelopes()) {
        const QJsonObject event = envelope.item(QStringLiteral("event")).json;
        // Only events whose formatted message is exactly this text count. The last one's id is
        // kept so a test can match it against the user report's event_id.
        if (event[QStringLiteral("message")][QStringLiteral("formatted")].toString() == QStringLiteral("User feedback")) {
            ++seen.events;
            seen.eventId = event[QStringLiteral("event_id")].toString();
        }
        const QJsonObject report = envelope.item(QStringLiteral("user_report")).json;
        // An envelope without a user_report item yields an empty object and is skipped.
        if (!report.isEmpty()) {
            ++seen.feedbacks;
            seen.feedback = report;
        }
    }
    return seen;
}

// A hand-over that fails: at once, or once the test lets a waiting send go on.
class FailingFeedbackChannel : public tidewell::UserFeedbackChannel {
public:
    explicit FailingFeedbackChannel(bool waits) : waits_(waits) {}

    // The call is counted before anything else, so a test can check that a press reached the
    // channel. A waiting send stays pending until the test completes answer; either way the send
    // ends by throwing.
    QCoro::Task<> send(tidewell::SentryUserFeedback) override {
        ++sends;
        if (waits_) {
            co_await answer;
        }
        throw ks::Exception(QStringLiteral("the channel broke"));
    }

    int sends = 0;
    // Completed by the test to let a waiting send go on to its throw.
    ks::Completer<> answer;

private:
    bool waits_;
};

class FeedbackFormTest : public testing_support::ScreenTest {
protected:
    QObject *form() const { return findObject(QStringLiteral("userFeedbackWidget")); }

    // Waits for the form object to exist and report itself opened; a failed wait ends the calling
    // test.
    void openForm() {
        click(find(QStringLiteral("sendFeedbackButton")));
        ASSERT_TRUE(waitFor([&] { return form() != nullptr && form()->property("opened").toBool(); }));
        // The stored values have been put into the fields.
        QCoreApplication::processEvents();
    }

    bool formClosed() const { return form() == nullptr; }

    QString text(const char *field) const { return find(QString::fromLatin1(field))->property("text").toString(); }

    // Clicks for focus and waits until it arrives, then selects all so the value replaces any
    // prefilled text. An empty value is entered by deleting the selection, since typing nothing
    // would leave the old text.
    void fill(const char *field, const QString &value) {
        QQuickItem *item = find(QString::fromLatin1(field));
        click(item);
        ASSERT_TRUE(waitFor([&] { return item->hasActiveFocus(); }));
        QMetaObject::invokeMethod(item, "selectAll");
        if (value.isEmpty()) {
            pressKey(Qt::Key_Delete);
        } else {
            typeText(value);
        }
    }

    // Fills all three fields, the feedback with "Kept", and presses "Submit", which it gives.
    QQuickItem *submitFilledForm() {
        fill("nameField", QStringLiteral("Ada"));
        fill("emailField", QStringLiteral("ada@example.org"));
        fill("feedbackField", QStringLiteral("Kept"));
        // Returned so a test can later watch the button's enabled state.
        QQuickItem *submit = find(QStringLiteral("submitButton"));
        click(submit);
        return submit;
    }

    // True only if the label exists, is visible and shows the mandatory text; a hidden or missing
    // label counts as no error.
    bool errorShown(const char *error) const {
        const QQuickItem *label = find(QString::fromLatin1(error));
        return label != nullptr && label->isVisible() && label->property("text").toString() == kMandatory;
    }

    // A default-constructed QSettings, the store whose name and email keys the tests below read
    // after a submit.
    static bool stored(const QString &key) { return QSettings().contains(key); }

    EnvelopeReceiver receiver_;
};

TEST_F(FeedbackFormTest, OpensWithItsHeadingThreeEmptyFieldsAndTheirHints) {
    openForm();
    // The form is titled and modal, and every field starts empty with its hint, with no error
    // shown.
    EXPECT_EQ(form()->property("title").toString(), QStringLiteral("Submit feedback"));
    EXPECT_TRUE(form()->property("modal").toBool());
    for (const char *field : {"nameField", "emailField", "feedbackField"}) {
        EXPECT_EQ(text(field), QString()) << field;
    }
    EXPECT_EQ(find(QStringLiteral("nameField"))->property("placeholderText").toString(),
              QStringLiteral("Please state your name"));
    EXPECT_EQ(find(QStringLiteral("emailField"))->property("placeholderText").toString(),
              QStringLiteral("Please add your email"));
    EXPECT_EQ(find(QStringLiteral("feedbackField"))->property("placeholderText").toString(),
              QStringLiteral("Please add a few words on the issue you want to report.\n- What did you want to do?\n"
                             "- What happened?\n- What did you expect?\n"));
    EXPECT_EQ(find(QStringLiteral("cancelButton"))->property("text").toString(), QStringLiteral("Cancel"));
    EXPECT_EQ(find(QStringLiteral("submitButton"))->property("text").toString(), QStringLiteral("Submit"));
    EXPECT_FALSE(errorShown("nameError"));
    EXPECT_FALSE(errorShown("emailError"));
}

TEST_F(FeedbackFormTest, TheFeedbackFieldShowsFiveToFifteenLinesThenScrolls) {
    openForm();
    const QQuickItem *scroll = find(QStringLiteral("feedbackScroll"));
    const QQuickItem *field = find(QStringLiteral("feedbackField"));
    // The empty field's height is taken as the five-line minimum.
    const double fiveLines = scroll->height();
    fill("feedbackField", QStringLiteral("a"));
    // Ten lines in one edit: typed one by one, a frame between two keys could lay out eight or
    // nine, which the wait below would take for ten.
    QMetaObject::invokeMethod(find(QStringLiteral("feedbackField")), "insert", Q_ARG(int, 1),
                              Q_ARG(QString, QString(9, u'\n')));
    // Layouts follow at the next frame.
    ASSERT_TRUE(waitFor([&] { return scroll->height() > fiveLines * 1.5; })) << scroll->height();
    // The scroll's growth from five to ten lines, divided by five, gives one line. For example, if
    // five lines are 100 pixels and ten are 195, a line is 19.
    const double lineHeight = (scroll->height() - fiveLines) / 5;
    EXPECT_NEAR(lineHeight, field->property("font").value<QFont>().pixelSize() * 1.36, 4);
    // Twenty more lines bring the text to thirty, well past the fifteen-line cap.
    for (int line = 0; line < 20; ++line) {
        pressKey(Qt::Key_Return);
    }
    // With the numbers above, fifteen lines are 100 + 10 × 19 = 290 pixels. The scroll must stop
    // there within a pixel, while the field inside grows taller than it.
    const double fifteenLines = fiveLines + 10 * lineHeight;
    ASSERT_TRUE(waitFor([&] { return scroll->height() > fifteenLines - 1; })) << scroll->height();
    EXPECT_LT(scroll->height(), fifteenLines + 1);
    EXPECT_GT(field->height(), scroll->height());
}

TEST_F(FeedbackFormTest, AValidSubmitSendsOneEventAndItsFeedbackThenThanksAndClosesAndTheNextFormIsPrefilled) {
    enableCrashReports(receiver_);
    openForm();
    fill("nameField", QStringLiteral("Ada Lovelace"));
    fill("emailField", QStringLiteral("ada@example.org"));
    fill("feedbackField", QStringLiteral("The scan stopped."));
    click(find(QStringLiteral("submitButton")));

    ASSERT_TRUE(waitFor([&] { return formClosed(); }));
    ASSERT_TRUE(waitFor([&] { return !shownSnackBars_.isEmpty(); }));
    EXPECT_EQ(shownSnackBars_, QStringList{QStringLiteral("User feedback submitted")});
    // The event and its user report arrive as two envelopes.
    ASSERT_TRUE(receiver_.waitForEnvelopes(2));
    const Received seen = received(receiver_);
    EXPECT_EQ(seen.events, 1);
    ASSERT_EQ(seen.feedbacks, 1);
    // The user report names the event it belongs to by that event's id.
    EXPECT_EQ(seen.feedback[QStringLiteral("event_id")].toString(), seen.eventId);
    EXPECT_EQ(seen.feedback[QStringLiteral("name")].toString(), QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(seen.feedback[QStringLiteral("email")].toString(), QStringLiteral("ada@example.org"));
    EXPECT_EQ(seen.feedback[QStringLiteral("comments")].toString(), QStringLiteral("The scan stopped."));

    // The next form gets the name and email stored by the submit, but an empty feedback field.
    openForm();
    EXPECT_EQ(text("nameField"), QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(text("emailField"), QStringLiteral("ada@example.org"));
    EXPECT_EQ(text("feedbackField"), QString());
}

TEST_F(FeedbackFormTest, AnEmptyNameOrEmailIsMandatoryAndNothingIsStoredOrSentButBlanksPass) {
    struct Case {
        QString name;
        QString email;
        bool nameMissing;
        bool emailMissing;
    };
    // The last case shows that fields holding only spaces count as filled.
    const Case cases[] = {
        {QString(), QStringLiteral("ada@example.org"), true, false},
        {QStringLiteral("Ada"), QString(), false, true},
        {QString(), QString(), true, true},
        {QStringLiteral("  "), QStringLiteral(" "), false, false},
    };
    enableCrashReports(receiver_);
    // Each case opens its own form. Failing cases cancel it so the next case starts fresh; only
    // the last case sends, so the envelope checks are not disturbed by earlier ones.
    for (const Case &each : cases) {
        SCOPED_TRACE(("name '" + each.name + "', email '" + each.email + "'").toStdString());
        openForm();
        fill("nameField", each.name);
        fill("emailField", each.email);
        click(find(QStringLiteral("submitButton")));
        if (each.nameMissing || each.emailMissing) {
            EXPECT_EQ(errorShown("nameError"), each.nameMissing);
            EXPECT_EQ(errorShown("emailError"), each.emailMissing);
            EXPECT_FALSE(formClosed());
            EXPECT_FALSE(stored(QStringLiteral("username")));
            EXPECT_FALSE(stored(QStringLiteral("userEmail")));
            // Nothing is queued in the client either, so validation stops the submit before any
            // send.
            EXPECT_EQ(tidewell::CrashReporter::client()->unsentCount(), 0u);
            EXPECT_TRUE(receiver_.envelopes().empty());
            click(find(QStringLiteral("cancelButton")));
            ASSERT_TRUE(waitFor([&] { return formClosed(); }));
        } else {
            ASSERT_TRUE(waitFor([&] { return formClosed(); }));
            // Blanks are stored and sent exactly as typed, with no trimming.
            EXPECT_EQ(QSettings().value(QStringLiteral("username")).toString(), each.name);
            EXPECT_EQ(QSettings().value(QStringLiteral("userEmail")).toString(), each.email);
            ASSERT_TRUE(receiver_.waitForEnvelopes(2));
            EXPECT_EQ(received(receiver_).feedback[QStringLiteral("name")].toString(), each.name);
        }
    }
}

TEST_F(FeedbackFormTest, AnEmptyFeedbackIsSentAsNotSupplied) {
    enableCrashReports(receiver_);
    openForm();
    fill("nameField", QStringLiteral("Ada"));
    fill("emailField", QStringLiteral("ada@example.org"));
    click(find(QStringLiteral("submitButton")));
    ASSERT_TRUE(receiver_.waitForEnvelopes(2));
    ASSERT_EQ(received(receiver_).feedbacks, 1);
    // The feedback field is left empty, and the report carries the fixed text instead.
    EXPECT_EQ(received(receiver_).feedback[QStringLiteral("comments")].toString(), QStringLiteral("Not supplied"));
}

TEST_F(FeedbackFormTest, CancelLeavesTheStoredNameAndEmailAsTheyWere) {
    // Stored before opening so the form is prefilled; the wait below ensures the prefill lands
    // before the fields are overwritten.
    QSettings().setValue(QStringLiteral("username"), QStringLiteral("Ada"));
    QSettings().setValue(QStringLiteral("userEmail"), QStringLiteral("ada@example.org"));
    openForm();
    ASSERT_TRUE(waitFor([&] { return text("nameField") == QStringLiteral("Ada"); }));
    fill("nameField", QStringLiteral("Grace"));
    fill("emailField", QStringLiteral("grace@example.org"));
    click(find(QStringLiteral("cancelButton")));
    ASSERT_TRUE(waitFor([&] { return formClosed(); }));
    EXPECT_EQ(QSettings().value(QStringLiteral("username")).toString(), QStringLiteral("Ada"));
    EXPECT_EQ(QSettings().value(QStringLiteral("userEmail")).toString(), QStringLiteral("ada@example.org"));
    // Cancel also sends nothing.
    EXPECT_EQ(tidewell::CrashReporter::client()->unsentCount(), 0u);
}

TEST_F(FeedbackFormTest, WithTheClientOffNothingIsSentTheUserIsToldAndTheFormStaysWithItsText) {
    // The crash client is never enabled here, so the submit cannot send.
    openForm();
    submitFilledForm();
    ASSERT_TRUE(waitFor([&] { return messageArea().message() == QStringLiteral("User feedback could not be sent"); }));
    EXPECT_FALSE(formClosed());
    EXPECT_EQ(text("feedbackField"), QStringLiteral("Kept"));
    EXPECT_TRUE(find(QStringLiteral("submitButton"))->isEnabled());
    EXPECT_TRUE(receiver_.envelopes().empty());
    // Stored before the send was tried.
    EXPECT_EQ(QSettings().value(QStringLiteral("username")).toString(), QStringLiteral("Ada"));
}

TEST_F(FeedbackFormTest, SubmitIsDisabledWhileTheSendRunsSoASecondPressSendsNothing) {
    enableCrashReports(receiver_);
    // The receiver takes the first envelope but does not answer, so the send is still running when
    // it arrives.
    receiver_.holdAnswers();
    openForm();
    fill("nameField", QStringLiteral("Ada"));
    fill("emailField", QStringLiteral("ada@example.org"));
    QQuickItem *submit = find(QStringLiteral("submitButton"));
    click(submit);
    ASSERT_TRUE(receiver_.waitForEnvelopes(1));
    EXPECT_FALSE(submit->isEnabled());
    EXPECT_TRUE(find(QStringLiteral("cancelButton"))->isEnabled());
    // A press on the disabled button must start no second send; the counts below prove only one
    // event and one report went out.
    click(submit);
    EXPECT_FALSE(formClosed());

    receiver_.releaseAnswers();
    ASSERT_TRUE(waitFor([&] { return formClosed(); }));
    ASSERT_TRUE(receiver_.waitForEnvelopes(2));
    EXPECT_EQ(received(receiver_).events, 1);
    EXPECT_EQ(received(receiver_).feedbacks, 1);
    EXPECT_EQ(tidewell::CrashReporter::client()->unsentCount(), 0u);
}

TEST_F(FeedbackFormTest, AFeedbackTheServiceDidNotTakeIsNotCalledSubmittedAndTheFormKeepsItsText) {
    using namespace std::chrono_literals;
    struct Case {
        const char *service;
        std::function<QString()> dsn;
        std::chrono::milliseconds sendTimeout;
    };
    // Three ways the service can fail to take the feedback, each with its own send timeout.
    const Case cases[] = {
        {"refuses it",
         [this] {
             receiver_.answerWithStatus(503, "Service Unavailable");
             return receiver_.dsn();
         },
         30s},
        {"a closed port",
         [] {
             // This receiver lives only inside the lambda and is destroyed as it returns, so the
             // address handed out points to a receiver that no longer exists.
             const EnvelopeReceiver closed;
             return closed.dsn();
         },
         30s},
        {"accepts and never answers",
         [this] {
             // The receiver never answers, and the 1 s send timeout ends the wait well inside the
             // 10 s waitFor below.
             receiver_.holdAnswers();
             return receiver_.dsn();
         },
         1s},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.service);
        // dsn() runs here, so each case prepares its receiver just before the client is enabled.
        enableCrashReports(each.dsn(), each.sendTimeout);
        testing_support::LogCapture presentation(QStringLiteral("presentation"));
        // Snack bars from the previous case are cleared so each case sees only its own.
        shownSnackBars_.clear();
        openForm();
        QQuickItem *submit = submitFilledForm();

        ASSERT_TRUE(waitFor([&] { return !shownSnackBars_.isEmpty(); }, 10s));
        EXPECT_EQ(shownSnackBars_, QStringList{QStringLiteral("User feedback could not be sent")});
        EXPECT_TRUE(waitFor([&] { return submit->isEnabled(); }));
        EXPECT_FALSE(formClosed());
        EXPECT_EQ(text("nameField"), QStringLiteral("Ada"));
        EXPECT_EQ(text("feedbackField"), QStringLiteral("Kept"));
        // Each failed submit logs exactly one warning.
        EXPECT_TRUE(presentation.lines.filter(QStringLiteral("WARNING UserFeedbackModel: submit: Exception: ")).size() == 1)
            << presentation.lines.join(u'\n').toStdString();
        click(find(QStringLiteral("cancelButton")));
        ASSERT_TRUE(waitFor([&] { return formClosed(); }));
        // Waits for the message area to clear so the next case starts without the previous
        // message.
        ASSERT_TRUE(waitFor([&] { return messageArea().message().isEmpty(); }));
    }
}

TEST_F(FeedbackFormTest, AFailedSendEndsTheSendingSaysSoAndKeepsTheFormWithItsText) {
    for (const bool waits : {false, true}) {
        SCOPED_TRACE(waits ? "fails after a wait" : "fails at once");
        enableCrashReports(receiver_);
        const auto channel = std::make_shared<FailingFeedbackChannel>(waits);
        // The channel is set before the form opens, so the form's submit goes through it.
        container_.read(tidewell::userFeedbackChannelProvider)->setState(channel);
        testing_support::LogCapture presentation(QStringLiteral("presentation"));
        openForm();
        QQuickItem *submit = submitFilledForm();
        // The click has already reached the channel, including in the waiting case.
        ASSERT_EQ(channel->sends, 1);
        if (waits) {
            EXPECT_FALSE(submit->isEnabled());
            // Lets the waiting send go on to its throw.
            channel->answer.complete();
        }

        ASSERT_TRUE(
            waitFor([&] { return messageArea().message() == QStringLiteral("User feedback could not be sent"); }));
        EXPECT_TRUE(waitFor([&] { return submit->isEnabled(); }));
        EXPECT_FALSE(formClosed());
        EXPECT_EQ(text("feedbackField"), QStringLiteral("Kept"));
        EXPECT_TRUE(presentation.lines.contains(
            QStringLiteral("WARNING UserFeedbackModel: submit: Exception: the channel broke")))
            << presentation.lines.join(u'\n').toStdString();
        // The form is usable again: another submit is tried.
        click(submit);
        // The press after a failure reaches the channel again.
        EXPECT_EQ(channel->sends, 2);
        channel->answer.complete();
        ASSERT_TRUE(waitFor([&] { return submit->isEnabled(); }));
        click(find(QStringLiteral("cancelButton")));
        ASSERT_TRUE(waitFor([&] { return formClosed(); }));
        // Waits for the message area to clear before the next pass.
        ASSERT_TRUE(waitFor([&] { return messageArea().message().isEmpty(); }));
    }
}

} // namespace
