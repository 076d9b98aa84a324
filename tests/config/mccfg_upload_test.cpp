/*
 * Tests of MCCFG::upload, which posts the configuration to /upload.cgi as a multipart form with
 * name, date and file parts. The tests check the exact body and head, that only a 302 linking the
 * OK page succeeds and is never followed, and which text and log level each stall, cut or refusal
 * produces. They also check that a slow answer within the exchange limit is accepted.
 */
#include "tools/device_sim/src/multipart_form_parser.h"
#include "tools/device_sim/src/loopback_block.h"

#include <QRegularExpression>

#include "failure_text.h"
#include "mccfg_fixture.h"

namespace {

class MccfgUpload : public MccfgTest {
protected:
    // The settings include CRLF and a line that looks like a boundary, so they must come through
    // the form byte for byte.
    const QByteArray settings = sim::ConfigPages::defaultConfiguration() + "new settings\r\n--not a boundary";
    // Returns the failure text, or an empty text on success.
    QString upload() { return failureText(mccfg_.upload(address(), ks::ConfigFile(settings), fast)); }
};

TEST_F(MccfgUpload, SendsTheFormWithItsHeadersInTheirLetterCase) {
    EXPECT_EQ(upload(), QString());
    EXPECT_EQ(device().configuration(), settings);

    ASSERT_EQ(device().httpRequests().size(), 1);
    const sim::RecordedHttpRequest &request = device().httpRequests()[0];
    const QByteArray contentType = request.header("Content-Type").value_or(QByteArray());
    ASSERT_TRUE(contentType.startsWith("multipart/form-data; boundary=")) << contentType.toStdString();
    // The boundary is everything after the first "=" of the Content-Type.
    const QByteArray boundary = contentType.mid(contentType.indexOf('=') + 1);
    // The second part is the date. Its value varies, so it is matched by pattern and copied into
    // the expected body.
    const QByteArray date = sim::parseMultipartForm(request).value().at(1).content;
    // Allows three or six fractional digits after the seconds.
    EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?$)")
                    .match(QString::fromLatin1(date))
                    .hasMatch())
        << date.toStdString();

    // Parts come in the order name, date, file; only the file part has its own Content-Type, and
    // the last boundary ends with "--".
    const QByteArray expectedBody = "--" + boundary + "\r\n" +
                                    "Content-Disposition: form-data; name=\"name\"\r\n\r\nktw\r\n"
                                    "--" +
                                    boundary + "\r\n" + "Content-Disposition: form-data; name=\"date\"\r\n\r\n" + date +
                                    "\r\n"
                                    "--" +
                                    boundary + "\r\n" +
                                    "Content-Disposition: form-data; name=\"file\"\r\n"
                                    "Content-Type: application/octet-stream\r\n\r\n" +
                                    settings +
                                    "\r\n"
                                    "--" +
                                    boundary + "--\r\n";
    EXPECT_EQ(request.body, expectedBody);

    EXPECT_TRUE(request.rawHead.startsWith("POST /upload.cgi HTTP/1.1\r\n"));
    // The appended CRLF lets the last header line match the same CRLF-on-both-sides pattern.
    const QByteArray head = request.rawHead + "\r\n";
    for (const QByteArray &line :
         {QByteArray("Accept: */*"), QByteArray("Cache-Control: no-cache"),
          QByteArray("Accept-Encoding: gzip, deflate, br"), QByteArray("Connection: keep-alive"),
          "Content-Type: " + contentType, "Content-Length: " + QByteArray::number(expectedBody.size())}) {
        // Each line must appear exactly once in this letter case; the CRLF on both sides stops
        // partial matches.
        EXPECT_EQ(head.count("\r\n" + line + "\r\n"), 1) << line.toStdString() << " in\n" << head.toStdString();
    }
    EXPECT_EQ(head.count("Content-Length"), 1);
    // Those six and the Host that HTTP/1.1 demands, nothing else.
    EXPECT_EQ(request.headers.size(), 7) << head.toStdString();
    EXPECT_TRUE(request.header("Host"));
}

TEST_F(MccfgUpload, OnlyA302ThatLinksTheOkPageSucceedsAndItIsNeverFollowed) {
    struct Case {
        const char *name;
        std::function<void(sim::ConfigFaults &)> fault;
        QString expected;
    };
    // A 200 fails even with the link; a 302 without the link fails as Upload failed.
    const Case cases[] = {
        {"302 with the link", [](sim::ConfigFaults &) {}, QString()},
        {"200 with the link", [](sim::ConfigFaults &f) { f.uploadStatus = 200; },
         QStringLiteral("Exception: Unexpected status 200")},
        {"302 without the link", [](sim::ConfigFaults &f) { f.uploadWithoutOkLink = true; },
         QStringLiteral("Exception: Upload failed")},
    };
    for (const Case &c : cases) {
        device().clearRecords();
        device().setConfigFaults({});
        setConfigFaults(c.fault);
        EXPECT_EQ(upload(), c.expected) << c.name;
        // Only the upload request each time, so the 302 was never followed.
        EXPECT_EQ(requestedTargets(), QList<QByteArray>{"/upload.cgi"}) << c.name;
    }
    // Only the 200 case logs a WARNING, and only the first case logs success.
    EXPECT_EQ(messagesAt(ks::LogLevel::warning), QStringList{"Exception: Unexpected status 200"});
    EXPECT_EQ(
        messagesAt(ks::LogLevel::info).count(sim::onBlock(QStringLiteral("Upload successful (127.0.1.10 (IPv4))"))), 1);
}

TEST_F(MccfgUpload, StalledDeviceFailsWithinItsLimits) {
    struct Case {
        const char *name;
        std::function<void(sim::HttpFaults &)> fault;
        QString expected;
        ks::LogLevel level;
    };
    // A connect timeout is logged only at FINE; the other three failures reach WARNING.
    const Case cases[] = {
        {"never accepted", [](sim::HttpFaults &f) { f.noAccept = true; },
         QStringLiteral("TimeoutException: Connection timed out"), ks::LogLevel::fine},
        {"never answered", [](sim::HttpFaults &f) { f.acceptAndNeverAnswer = true; },
         QStringLiteral("TimeoutException: Answer not complete within the time limit"), ks::LogLevel::warning},
        {"answer cut short", [](sim::HttpFaults &f) { f.cutBodyAfter = 5; },
         QStringLiteral("Exception: Bad HTTP answer: the connection closed before the end of the body"),
         ks::LogLevel::warning},
        {"refused", [](sim::HttpFaults &f) { f.refuseConnections = true; },
         QStringLiteral("Exception: Connection refused"), ks::LogLevel::warning},
    };
    for (const Case &c : cases) {
        device().setHttpFaults({});
        setHttpFaults(c.fault);
        // Cleared so that each case's level check sees only its own records.
        records_.clear();
        EXPECT_EQ(upload(), c.expected) << c.name;
        EXPECT_TRUE(messagesAt(c.level).contains(c.expected)) << c.name;
    }
}

// The answer is due after the connect limit has run out, and long before the exchange limit.
TEST_F(MccfgUpload, ASlowAnswerWithinTheLimitIsTaken) {
    // 400 ms exceeds the 100 ms connect limit; chunked framing exercises the answer arriving late
    // in pieces.
    setHttpFaults([](sim::HttpFaults &f) {
        f.answerDelay = std::chrono::milliseconds(400);
        f.framing = sim::BodyFraming::chunked;
    });
    const ks::MccfgOptions limits{{std::chrono::milliseconds(100), ks::HttpTimeouts().exchange}, {}};
    EXPECT_EQ(failureText(mccfg_.upload(address(), ks::ConfigFile(settings), limits)), QString());
    EXPECT_EQ(device().configuration(), settings);
}

} // namespace
