#include "ks_tidewell_app/src/features/crash_reporting/data/gzip.h"

#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// The standard gzip tool, so the framing is checked by a reader that is not ours.
QByteArray gunzipWithTheGzipTool(const QByteArray &compressed) {
    QProcess gzip;
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc")});
    gzip.write(compressed);
    gzip.closeWriteChannel();
    gzip.waitForFinished();
    EXPECT_EQ(gzip.exitCode(), 0) << gzip.readAllStandardError().toStdString();
    return gzip.readAllStandardOutput();
}

QByteArray randomBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes) {
        byte = static_cast<char>(QRandomGenerator::global()->bounded(256));
    }
    return bytes;
}

TEST(Gzip, WritesOneMemberThatTheGzipToolReadsBack) {
    const QByteArray inputs[] = {QByteArray(), QByteArrayLiteral("{\"event_id\":\"0\"}\n"), randomBytes(200'000),
                                 QByteArray(100'000, 'a')};
    for (const QByteArray &input : inputs) {
        const QByteArray compressed = tidewell::gzipCompress(input);
        ASSERT_GE(compressed.size(), 18);
        EXPECT_EQ(compressed.left(3), QByteArray::fromHex("1f8b08"));
        EXPECT_EQ(gunzipWithTheGzipTool(compressed), input);
    }
}

} // namespace
