/*
 * Tests the name service against a connected simulated microphone. A sixteen-character name is set
 * both on the device and in the held info, without publishing a new connection value. An empty
 * name is sent as one blank but held as empty text. Names that are too long, or that hold a quote
 * or a carriage return, are refused before anything is sent.
 */
#include "tests/mic_services/mic_services_fixture.h"

#include "ks_tidewell_app/src/features/mic_update/application/mic_name_service.h"

namespace mic_services_test {
namespace {

class MicNameServiceTest : public MicServicesTest {
protected:
    QString setName(const QString &name) {
        // Makes a new service for each call, bound to the shared container and the long reply
        // timeout.
        const auto service = std::make_shared<tidewell::MicNameService>(container, kReplyTimeout);
        return failureOf(service->set(name));
    }
};

TEST_F(MicNameServiceTest, ANameIsSetOnTheMicrophoneAndInTheHeldInfoWithoutANewValue) {
    const auto connection = connect();
    int published = 0;
    const ks::Subscription watching =
        container.listen(tidewell::micConnectionRepoProvider, [&published] { ++published; });
    const QString sixteen = QStringLiteral("Room 12 lectern!");
    // Guards the test data: sixteen characters are accepted here, while the seventeen-character
    // case below is refused.
    ASSERT_EQ(sixteen.size(), 16);
    EXPECT_EQ(setName(sixteen), QStringLiteral("no failure"));
    EXPECT_EQ(microphone.state().name, sixteen);
    // The same connection object stays held and its info is changed in place, which is why no
    // publish is counted.
    EXPECT_EQ(connectionRepo()->state(), connection);
    EXPECT_EQ(connection->info.name, sixteen);
    EXPECT_EQ(published, 0);
    // mid(2) skips the two INFO lines written by the connect.
    EXPECT_EQ(logs.lines.filter(QStringLiteral("INFO")).mid(2),
              QStringList({"INFO Setting mic name \"Room 12 lectern!\"", "INFO Name \"Room 12 lectern!\" set!"}));
}

TEST_F(MicNameServiceTest, ClearingSendsOneBlankAndEmptiesTheHeldName) {
    const auto connection = connect();
    EXPECT_EQ(setName(QString()), QStringLiteral("no failure"));
    EXPECT_EQ(microphone.state().name, QStringLiteral(" "));
    EXPECT_EQ(connection->info.name, QString());
    EXPECT_EQ(logs.lines.filter(QStringLiteral("INFO")).mid(2),
              QStringList({"INFO Clearing mic name...", "INFO Mic name cleared!"}));
}

TEST_F(MicNameServiceTest, ANameTheConsoleRefusesFailsAndChangesNothing) {
    const struct {
        QString name;
        QString error;
    } cases[] = {
        {QStringLiteral("Seventeen chars!!"), QStringLiteral("setName: Name too long")},
        {QStringLiteral("Mic\" 2"), QStringLiteral("setName: Name holds a character that cannot be sent")},
        {QStringLiteral("Mic\rreset"), QStringLiteral("setName: Name holds a character that cannot be sent")},
    };
    const auto connection = connect();
    for (const auto &c : cases) {
        EXPECT_EQ(setName(c.name), c.error);
        // After each refusal, both the held name and the device name are still the one from the
        // connect.
        EXPECT_EQ(connection->info.name, QStringLiteral("Mic 1"));
        EXPECT_EQ(microphone.state().name, QStringLiteral("Mic 1"));
    }
    // For every refused case, no name command with an opening quote reached the microphone.
    EXPECT_TRUE(microphone.receivedLines().filter(QStringLiteral("name \"")).isEmpty());
}

TEST_F(MicNameServiceTest, WithoutAConnectionItFailsAtOnce) {
    // The message carries the service and method prefix, and no port is touched.
    EXPECT_EQ(setName(QStringLiteral("Mic 2")),
              QStringLiteral("Exception: micNameService: set: No connection to a microphone"));
}

} // namespace
} // namespace mic_services_test
