#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString kOwnXServer = QStringLiteral(KS_SOURCE_DIR "/scripts/own-x-server");
// Bounds that only a hung server or script reaches, however loaded the machine.
constexpr int kHungMilliseconds = 240000;
constexpr int kHungSeconds = kHungMilliseconds / 1000;

// A connection to an X display whose setup is sent only when the test says so.
class PendingXConnection {
public:
    explicit PendingXConnection(int displayNumber) : socket_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(displayNumber);
        std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
        const timeval limit{kHungSeconds, 0};
        ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        connected_ = ::connect(socket_, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    }
    ~PendingXConnection() { ::close(socket_); }
    PendingXConnection(const PendingXConnection &) = delete;
    PendingXConnection &operator=(const PendingXConnection &) = delete;

    bool connected() const { return connected_; }

    // Sends the setup's opening (little-endian, protocol 11.0, no authorization) and tells whether
    // the server accepted it; false when it closed the connection instead.
    bool setUp() const {
        const std::array<char, 12> opening{'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        if (::send(socket_, opening.data(), opening.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(opening.size())) {
            return false;
        }
        char status = 0;
        return ::recv(socket_, &status, 1, 0) == 1 && status == 1;
    }

private:
    int socket_;
    bool connected_ = false;
};

QString screenRead(const QString &display) {
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    client.setProcessEnvironment(environment);
    client.start(QStringLiteral("xdotool"), {QStringLiteral("getdisplaygeometry")});
    client.waitForFinished(kHungMilliseconds);
    return QString::fromLocal8Bit(client.readAllStandardOutput()).trimmed();
}

// The display the script handed to its command, read from the command's first line.
QString handedDisplay(QProcess &script) {
    QDeadlineTimer deadline(kHungMilliseconds);
    script.waitForStarted(kHungMilliseconds);
    while (!script.canReadLine() && script.state() == QProcess::Running && !deadline.hasExpired()) {
        script.waitForReadyRead(100);
    }
    return QString::fromLocal8Bit(script.readLine()).trimmed();
}

// A client that connects just as the only other client leaves must still be set up: an X server
// that starts over when its last client leaves drops it, and a window search that leaves while a
// program starts would then end that program.
TEST(OwnXServer, HandsOverADisplayOfTheGivenSizeThatKeepsAConnectionWhileAnotherClientLeaves) {
    QProcess script;
    script.start(kOwnXServer, {QStringLiteral("640x480"), QStringLiteral("sh"), QStringLiteral("-c"),
                               QStringLiteral("echo \"$DISPLAY\"; exec cat")});
    const QString display = handedDisplay(script);
    ASSERT_TRUE(display.startsWith(u':')) << "handed over: " << display.toStdString() << "\n"
                                          << script.readAllStandardError().toStdString();

    const PendingXConnection pending(display.mid(1).toInt());
    ASSERT_TRUE(pending.connected());
    EXPECT_EQ(screenRead(display), QStringLiteral("640 480"));
    EXPECT_TRUE(pending.setUp());

    script.closeWriteChannel();
    ASSERT_TRUE(script.waitForFinished(kHungMilliseconds));
    EXPECT_EQ(script.exitCode(), 0);
}

TEST(OwnXServer, GivesUpAfterThreeServersThatNeverStartAndShowsTheirLogsWithoutRunningTheCommand) {
    QTemporaryDir folder;
    const QString fakeServer = folder.filePath(QStringLiteral("Xvfb"));
    QFile file(fakeServer);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\necho 'Fatal server error: no screens found' >&2\nexit 1\n");
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), folder.path() + u':' + environment.value(QStringLiteral("PATH")));
    const QString ranMarker = folder.filePath(QStringLiteral("ran"));

    QProcess script;
    script.setProcessEnvironment(environment);
    script.start(kOwnXServer, {QStringLiteral("640x480"), QStringLiteral("touch"), ranMarker});
    ASSERT_TRUE(script.waitForFinished(kHungMilliseconds));

    EXPECT_EQ(script.exitCode(), 1);
    const QString errors = QString::fromLocal8Bit(script.readAllStandardError());
    EXPECT_TRUE(errors.startsWith(QStringLiteral("No virtual X server of 640x480 could be started in 3 attempts:")))
        << errors.toStdString();
    EXPECT_EQ(errors.count(QStringLiteral("the server ended before it named a display")), 3) << errors.toStdString();
    EXPECT_EQ(errors.count(QStringLiteral("Fatal server error: no screens found")), 3) << errors.toStdString();
    EXPECT_FALSE(QFile::exists(ranMarker));
}

} // namespace
