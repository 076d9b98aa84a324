/*
 * Drives the discovery panel's add-school form in the real window. Each test fills fields by
 * typing and presses Add, then reads the result from the message under each field, the stored
 * schools and the shown rows. SchoolFormTest adds helpers that check all three fields or all three
 * messages at once. It also lists the stored schools as name, start and end integers, so one
 * comparison checks a whole submit. One test calls the validator functions directly and the rest
 * go through the screen.
 */
#include "discovery_screen_fixture.h"

#include "ks_tidewell_app/src/features/discovery/presentation/school_form_validators.h"
#include "ks_tidewell_app/src/features/discovery/presentation/school_tapped_provider.h"

namespace {

using namespace tidewell::SchoolFormValidators;

class SchoolFormTest : public DiscoveryScreenTest {
protected:
    void pressAdd() { click(findVisible(QStringLiteral("addSchoolButton"))); }

    // True only when all three fields are blank; a successful submit is expected to leave the form
    // in this state.
    bool formEmpty() const {
        return fieldText(QStringLiteral("schoolName")).isEmpty() && fieldText(QStringLiteral("startIp")).isEmpty() &&
               fieldText(QStringLiteral("endIp")).isEmpty();
    }
    bool noMessages() const {
        return messageUnder(QStringLiteral("schoolName")).isEmpty() &&
               messageUnder(QStringLiteral("startIp")).isEmpty() && messageUnder(QStringLiteral("endIp")).isEmpty();
    }
    // Lists every stored school as "name start end", with the addresses as the store's integers,
    // so one QStringList comparison covers the whole store; an empty store gives an empty list.
    QStringList schoolNames() {
        QStringList names;
        for (const auto &school : testing_support::runUntilDone(tidewell::objectbox()->schoolBox.getAll())) {
            names.append(school->name + u' ' + QString::number(school->startIP) + u' ' +
                         QString::number(school->endIP));
        }
        return names;
    }
};

// One edit of one field and the message expected under it afterwards; an empty message means the
// text is accepted.
struct FieldCase {
    const char *field;
    const char *text;
    const char *message;
};

TEST_F(SchoolFormTest, EachFieldChecksItsTextAsSoonAsItIsEdited) {
    const FieldCase cases[] = {
        {"schoolName", "ab", "Too short"},     {"schoolName", "abc", ""},           {"schoolName", "   ", ""},
        {"startIp", "10.0.0.300", "Invalid IP"}, {"startIp", "10.0.0", "Invalid IP"}, {"startIp", "::1", "Invalid IP"},
        {"startIp", "010.0.0.1", "Invalid IP"},  {"startIp", " 10.0.0.1", "Invalid IP"}, {"startIp", "10.0.0.1", ""},
        {"endIp", "10.0.0.300", "Invalid IP"},   {"endIp", "10.0.0", "Invalid IP"},   {"endIp", "::1", "Invalid IP"},
        {"endIp", "010.0.0.1", "Invalid IP"},    {"endIp", " 10.0.0.1", "Invalid IP"},
    };
    for (const FieldCase &testCase : cases) {
        typeInto(QString::fromLatin1(testCase.field), QString::fromLatin1(testCase.text));
        EXPECT_EQ(messageUnder(QString::fromLatin1(testCase.field)), QString::fromLatin1(testCase.message))
            << testCase.field << " \"" << testCase.text << "\"";
    }
}

TEST_F(SchoolFormTest, TheEndIsComparedWithTheStartOnlyWhenBothAreAddresses) {
    struct RangeCase {
        const char *start;
        const char *end;
        const char *startMessage;
        const char *endMessage;
    };
    const RangeCase cases[] = {
        {"10.0.1.1", "10.0.0.255", "", "Invalid range"},
        {"10.0.1.1", "10.0.1.1", "", ""},
        {"10.0.1", "10.0.0.255", "Invalid IP", ""},
        {"9.255.255.255", "10.0.0.0", "", ""},
    };
    for (const RangeCase &testCase : cases) {
        typeInto(QStringLiteral("startIp"), QString::fromLatin1(testCase.start));
        typeInto(QStringLiteral("endIp"), QString::fromLatin1(testCase.end));
        EXPECT_EQ(messageUnder(QStringLiteral("startIp")), QString::fromLatin1(testCase.startMessage)) << testCase.start;
        EXPECT_EQ(messageUnder(QStringLiteral("endIp")), QString::fromLatin1(testCase.endMessage))
            << testCase.start << " - " << testCase.end;
    }
}

TEST_F(SchoolFormTest, ValidatorsReadAddressesAsFourDecimalOctetsOnly) {
    EXPECT_EQ(startIpMessage(QStringLiteral("10.0.0")), kInvalidIp);
    EXPECT_EQ(startIpMessage(QStringLiteral("10.0.0.1")), std::nullopt);
    EXPECT_EQ(endIpMessage(QStringLiteral("10.0.0.2"), QStringLiteral("10.0.0.1")), kInvalidRange);
    EXPECT_EQ(endIpMessage(QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.1")), std::nullopt);
    EXPECT_EQ(endIpMessage(QStringLiteral("nonsense"), QStringLiteral("1.0.0.1")), std::nullopt);
    EXPECT_EQ(nameMessage(QStringLiteral("ab")), kTooShort);
}

// Fields left untouched since the panel opened show nothing. Pressing Add checks all of them, so
// the empty name and both empty addresses get their messages, and nothing is stored.
TEST_F(SchoolFormTest, UntouchedFieldsShowNoMessageUntilAddIsPressed) {
    EXPECT_TRUE(noMessages());
    pressAdd();
    EXPECT_EQ(messageUnder(QStringLiteral("schoolName")), kTooShort);
    EXPECT_EQ(messageUnder(QStringLiteral("startIp")), kInvalidIp);
    EXPECT_EQ(messageUnder(QStringLiteral("endIp")), kInvalidIp);
    EXPECT_TRUE(schoolNames().isEmpty());
}

// A range error alone blocks the submit, and the typed name stays in its field instead of being
// cleared.
TEST_F(SchoolFormTest, AnInvalidFieldStopsTheSubmit) {
    typeInto(QStringLiteral("schoolName"), QStringLiteral("North"));
    typeInto(QStringLiteral("startIp"), QStringLiteral("10.0.1.1"));
    typeInto(QStringLiteral("endIp"), QStringLiteral("10.0.0.255"));
    pressAdd();
    EXPECT_EQ(messageUnder(QStringLiteral("endIp")), kInvalidRange);
    EXPECT_EQ(fieldText(QStringLiteral("schoolName")), QStringLiteral("North"));
    EXPECT_TRUE(schoolNames().isEmpty());
}

TEST_F(SchoolFormTest, AValidSubmitAddsTheSchoolAndEmptiesTheForm) {
    // The capture starts before any typing so that both lines written by the add are counted.
    testing_support::LogCapture log(QStringLiteral("presentation"));
    typeInto(QStringLiteral("schoolName"), QStringLiteral("North"));
    typeInto(QStringLiteral("startIp"), QStringLiteral("10.0.0.1"));
    typeInto(QStringLiteral("endIp"), QStringLiteral("10.0.0.1"));
    pressAdd();
    ASSERT_TRUE(waitFor([&] { return rows().size() == 1; }));
    EXPECT_EQ(schoolNames(), QStringList{QStringLiteral("North 167772161 167772161")});
    const QQuickItem *shown = rows().front();
    EXPECT_EQ(textOf(find(QStringLiteral("nameText"), shown)), QStringLiteral("North"));
    EXPECT_EQ(textOf(find(QStringLiteral("rangeText"), shown)), QStringLiteral("10.0.0.1 - 10.0.0.1"));
    EXPECT_FALSE(find(QStringLiteral("selectedCheckBox"), shown)->property("checked").toBool());
    EXPECT_TRUE(formEmpty());
    EXPECT_TRUE(noMessages());
    // The log lines may arrive after the row is shown, so their count is waited for before they
    // are compared.
    EXPECT_TRUE(waitFor([&] { return log.lines.size() == 2; }));
    EXPECT_EQ(log.lines, (QStringList{QStringLiteral("INFO Add School: North"), QStringLiteral("INFO School Added")}));
}

// Tapping the range text copies the school into the form and records it as the tapped school.
// Submitting after a rename stores a second school instead of changing North; the two stored
// entries and the unchanged tapped id show this.
TEST_F(SchoolFormTest, ATappedSchoolFillsTheFormAndEditingItAddsASecondSchool) {
    const qint64 north = storeSchool(QStringLiteral("North"), QHostAddress(QStringLiteral("10.0.0.1")),
                                     QHostAddress(QStringLiteral("10.0.0.9")));
    click(inRow(north, QStringLiteral("rangeText")));
    ASSERT_TRUE(waitFor([&] { return fieldText(QStringLiteral("schoolName")) == QStringLiteral("North"); }));
    EXPECT_EQ(fieldText(QStringLiteral("startIp")), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(fieldText(QStringLiteral("endIp")), QStringLiteral("10.0.0.9"));
    EXPECT_EQ(container_.read(tidewell::schoolTappedProvider)->state()->id, north);

    typeInto(QStringLiteral("schoolName"), QStringLiteral("North annex"));
    pressAdd();
    ASSERT_TRUE(waitFor([&] { return rows().size() == 2; }));
    EXPECT_EQ(schoolNames(), (QStringList{QStringLiteral("North 167772161 167772169"),
                                          QStringLiteral("North annex 167772161 167772169")}));
    EXPECT_TRUE(formEmpty());
    EXPECT_TRUE(noMessages());
    EXPECT_EQ(container_.read(tidewell::schoolTappedProvider)->state()->id, north);
}

// A tap also clears a message left by an earlier edit. Typing "x" first raises Too short, and
// after the tap no field shows a message.
TEST_F(SchoolFormTest, ATapOnTheNameAlsoFillsTheForm) {
    const qint64 south = storeSchool(QStringLiteral("South"), 40, 41);
    typeInto(QStringLiteral("schoolName"), QStringLiteral("x"));
    ASSERT_EQ(messageUnder(QStringLiteral("schoolName")), kTooShort);
    click(inRow(south, QStringLiteral("nameText")));
    ASSERT_TRUE(waitFor([&] { return fieldText(QStringLiteral("schoolName")) == QStringLiteral("South"); }));
    EXPECT_EQ(fieldText(QStringLiteral("startIp")), host(40).toString());
    EXPECT_TRUE(noMessages());
}

} // namespace
