/*
 * Checks the incremental HTTP response reader, which is fed bytes in pieces, reports when an
 * answer is complete, and treats close() as the end of the stream. The read helper turns one run
 * into either a response or the message of an HttpProtocolError. Tests compare outcomes over
 * several piece sizes to show that the split never changes the result. They cover the body
 * framings, the errors for a broken head or body, the size limits, and the head-only mode that
 * stops after the final status and headers.
 */
#include "ks_firmware_loader/src/http/http_errors.h"
#include "ks_firmware_loader/src/http/http_response_reader.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Outcome of one run: response is set only if the reader completed, and failure only if it threw.
// Both empty means the bytes ran out before the answer ended.
struct Read {
    std::optional<ks::HttpResponse> response;
    QString failure;
};

// Feeds the bytes in pieces of the given size, then closes when asked.
Read read(const QByteArray &bytes, qsizetype piece, bool close, ks::HttpAnswerPart part = ks::HttpAnswerPart::whole) {
    ks::HttpResponseReader reader(part);
    Read result;
    try {
        // Feeding stops once the reader is complete, so bytes after the end of the answer are
        // never fed, as with the extra text after a Content-Length body.
        for (qsizetype at = 0; at < bytes.size() && !reader.isComplete(); at += piece) {
            // The last piece is cut down to the bytes left; 10 bytes in pieces of 3 are fed as 3,
            // 3, 3 and 1.
            reader.feed(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)));
        }
        // Close comes after all feeds, so an answer framed by the close completes only here, and
        // an answer cut short fails only here.
        if (close) {
            reader.close();
        }
        if (reader.isComplete()) {
            result.response = reader.response();
        }
    } catch (const ks::HttpProtocolError &failure) {
        result.failure = failure.message();
    }
    return result;
}

TEST(HttpResponseReader, WholeAnswersInAnyPiecesWhateverTheirFraming) {
    struct Case {
        const char *name;
        QByteArray bytes;
        bool needsClose;
        int status;
        QByteArray body;
    };
    // In the chunked case the extension after the semicolon and the Expires trailer are skipped.
    // The size A is hex for 10 bytes, so the body is Wiki followed by the ten bytes pedia in\r\n.
    // Chunked framing also wins over a Content-Length of 99, and the coding name is matched
    // without regard to case.
    const Case cases[] = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello and more", false, 200, "hello"},
        {"length zero", "HTTP/1.1 302 Found\r\nlocation: /x\r\ncontent-length: 0\r\n\r\n", false, 302, ""},
        {"repeated equal lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2, 2\r\nContent-Length: 2\r\n\r\nab", false, 200,
         "ab"},
        {"chunked with extension and trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4;x=1\r\nWiki\r\nA\r\npedia in\r\n\r\n0\r\n"
         "Expires: never\r\n\r\n",
         false, 200, "Wikipedia in\r\n"},
        {"chunked wins over length",
         "HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: Chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n", false, 200,
         "ok"},
        {"to the close", "HTTP/1.0 200 OK\r\nServer: x\r\n\r\nall of it", true, 200, "all of it"},
        {"bare line feeds and no reason", "HTTP/1.1 404\nContent-Length: 3\n\nnot", false, 404, "not"},
        {"interim answers skipped", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 204 No Content\r\n\r\n", false, 204, ""},
        {"not modified has no body", "HTTP/1.1 304 Not Modified\r\nContent-Length: 10\r\n\r\n", false, 304, ""},
    };
    for (const Case &c : cases) {
        // Pieces of 1 and 3 bytes split lines and chunk sizes at awkward points, and the whole
        // answer in one piece checks the plain path.
        for (const qsizetype piece : {qsizetype{1}, qsizetype{3}, c.bytes.size()}) {
            const Read result = read(c.bytes, piece, c.needsClose);
            ASSERT_TRUE(result.response) << c.name << " in pieces of " << piece << ": " << result.failure.toStdString();
            EXPECT_EQ(result.response->status, c.status) << c.name;
            EXPECT_EQ(result.response->body, c.body) << c.name << " in pieces of " << piece;
        }
    }
    // The header was sent as lower-case location and is found as Location, so header lookup
    // ignores case.
    EXPECT_EQ(read(cases[1].bytes, 1, false).response->header("Location"), std::optional<QByteArray>("/x"));
}

// Pieces are single bytes and close is never called, so each failure must come from the bytes seen
// so far rather than from the end of input.
TEST(HttpResponseReader, BrokenAnswersFailAsSoonAsTheyShow) {
    // The status line needs HTTP/1.x, a three-digit code from 100 upward and a space before the
    // reason. 16777217 is one past the 16 MiB body limit, and the chunk size 1000001 is that same
    // number in hex. The last case never ends its line, so the 8192-byte limit must trip while the
    // line is still open.
    const std::pair<QByteArray, const char *> cases[] = {
        {"SSH-2.0-OpenSSH", "no status line"},
        {"<html>", "no status line"},
        {"HTTP/2 200 OK\r\n", "a malformed status line"},
        {"HTTP/1.1 20 OK\r\n", "a malformed status line"},
        {"HTTP/1.1 099 Low\r\n", "a malformed status line"},
        {"HTTP/1.1 200OK\r\n", "a malformed status line"},
        {"HTTP/1.1 200 OK\r\nNo colon here\r\n\r\n", "a header line without a name"},
        {"HTTP/1.1 200 OK\r\n folded: x\r\n\r\n", "a header line without a name"},
        {"HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", "a malformed Content-Length"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 1, 2\r\n\r\n", "a malformed Content-Length"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n", "a malformed Content-Length"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 16777217\r\n\r\n", "the body is longer than 16777216 bytes"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", "a transfer coding other than chunked"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0x10\r\n", "a malformed chunk size"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n-1\r\n", "a malformed chunk size"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1000001\r\n", "the body is longer than 16777216 bytes"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n", "a chunk is longer than its size"},
        {"HTTP/1.1 200 OK\r\nX: " + QByteArray(9000, 'x'), "a line is longer than 8192 bytes"},
    };
    for (const auto &[bytes, why] : cases) {
        EXPECT_EQ(read(bytes, 1, false).failure, QStringLiteral("Bad HTTP answer: ") + QLatin1String(why))
            << bytes.left(60).toStdString();
    }
}

// Pieces of 7 are followed by a close. An answer missing part of its head or body fails with the
// message for where it stopped, and this includes a chunked body that lacks its last chunk or the
// blank line after a trailer.
TEST(HttpResponseReader, AnAnswerCutShortByTheCloseFails) {
    const QString inHead = QStringLiteral("Bad HTTP answer: the connection closed within the head");
    const QString inBody = QStringLiteral("Bad HTTP answer: the connection closed before the end of the body");
    const std::pair<QByteArray, QString> cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Le", inHead},
        {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + QByteArray(50, 'x'), inBody},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\n", inBody},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nTrailer: x\r\n", inBody},
    };
    for (const auto &[bytes, failure] : cases) {
        EXPECT_EQ(read(bytes, 7, true).failure, failure) << bytes.left(60).toStdString();
    }
}

TEST(HttpResponseReader, HeadAndBodyHaveLimits) {
    // Each header line is just over 1000 bytes, well under the 8192 line limit, but 100 of them
    // exceed the 65536-byte head limit.
    QByteArray manyHeaders = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 100; ++i) {
        manyHeaders += "X-Filler-" + QByteArray::number(i) + ": " + QByteArray(1000, 'y') + "\r\n";
    }
    EXPECT_EQ(read(manyHeaders, 4096, false).failure,
              QStringLiteral("Bad HTTP answer: the head is longer than 65536 bytes"));
    const QString longLine = QStringLiteral("Bad HTTP answer: a line is longer than 8192 bytes");
    const QByteArray longHeader = "HTTP/1.1 200 OK\r\nX: " + QByteArray(9000, 'x') + "\r\n\r\n";
    // Fed in a single piece, the long line still fails, so the limit holds per line and not per
    // feed.
    EXPECT_EQ(read(longHeader, longHeader.size(), false).failure, longLine);
    const QByteArray longChunkLine =
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1;" + QByteArray(9000, 'e') + "\r\nx\r\n0\r\n\r\n";
    // The chunk size line, carrying a 9000-byte extension, is held to the same line limit as
    // header lines.
    EXPECT_EQ(read(longChunkLine, longChunkLine.size(), false).failure, longLine);

    // With no length and no chunked coding, the body runs to the close. Seventeen feeds of 1 MiB
    // pass the 16 MiB limit, and the throw comes during feed, before any close.
    ks::HttpResponseReader reader;
    reader.feed("HTTP/1.1 200 OK\r\n\r\n");
    const QByteArray megabyte(1024 * 1024, 'z');
    EXPECT_THROW(
        {
            for (int i = 0; i <= 16; ++i) {
                reader.feed(megabyte);
            }
        },
        ks::HttpProtocolError);
}

// The status and headers decide; whatever follows them is neither awaited nor looked at.
TEST(HttpResponseReader, AHeadOnlyReadEndsWithTheFinalHeadAndLeavesTheBody) {
    struct Case {
        const char *name;
        QByteArray bytes;
        int status;
    };
    // With HttpAnswerPart::head, reading completes at the end of the final head. A short body, an
    // unclosed stream, broken chunks, an unknown coding and a bad Content-Length are all left
    // unchecked, and an interim 100 answer is still skipped.
    const Case cases[] = {
        {"body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n<htm", 200},
        {"no length, never closed", "HTTP/1.1 302 Found\r\nLocation: /cfg/about.htm\r\n\r\n<html>", 302},
        {"broken chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 200},
        {"unknown coding", "HTTP/1.1 302 Found\r\nTransfer-Encoding: gzip\r\n\r\n", 302},
        {"malformed length", "HTTP/1.1 200 OK\r\nContent-Length: ten\r\n\r\n", 200},
        {"after an interim answer", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 500 Oops\r\nX: 1\r\n\r\nbody", 500},
    };
    for (const Case &c : cases) {
        for (const qsizetype piece : {qsizetype(1), qsizetype(7), c.bytes.size()}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            const Read result = read(c.bytes, piece, false, ks::HttpAnswerPart::head);
            EXPECT_EQ(result.failure, QString());
            ASSERT_TRUE(result.response.has_value());
            EXPECT_EQ(result.response->status, c.status);
            // The body is never collected in head mode, even when bytes follow the head.
            EXPECT_TRUE(result.response->body.isEmpty());
        }
    }
    const Read withHeaders = read("HTTP/1.1 302 Found\r\nLocation: /x\r\n\r\n", 4, false, ks::HttpAnswerPart::head);
    ASSERT_TRUE(withHeaders.response.has_value());
    EXPECT_EQ(withHeaders.response->header("location"), std::optional<QByteArray>("/x"));
}

TEST(HttpResponseReader, AHeadOnlyReadStillFailsOnABrokenOrMissingHead) {
    // Head mode still validates the status line, and a close before the blank line that ends the
    // head fails just as in whole mode.
    EXPECT_FALSE(read("SSH-2.0\r\n", 3, false, ks::HttpAnswerPart::head).failure.isEmpty());
    EXPECT_FALSE(read("HTTP/1.1 20 OK\r\n\r\n", 3, false, ks::HttpAnswerPart::head).failure.isEmpty());
    EXPECT_EQ(read("HTTP/1.1 200 OK\r\nX: 1\r\n", 5, true, ks::HttpAnswerPart::head).failure,
              QStringLiteral("Bad HTTP answer: the connection closed within the head"));
}

} // namespace
