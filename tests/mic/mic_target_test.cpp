/*
 * Runs MicTarget against a simulated microphone, reached through the serial library that the
 * fixture picks through environment variables. KS_SERIAL_PORTS maps port names to socket or pty
 * paths, and KS_SERIAL_FAULTS injects open or configuration refusals. The tests cover: fan-out of
 * the stream to listeners, byte-exact transfer in both directions, how close and unplug are
 * signalled, write errors, open failures, and reopening a port right after it closes. Heard and
 * record capture what one listener receives, and failureOf turns a thrown exception into its error
 * text. The last tests check SerialLibrary directly: which file it loads, its function signatures
 * and its port listing.
 */
#include "mic_fixture.h"

#include "ks_firmware_loader/src/async/error_text.h"
#include "ks_firmware_loader/src/mic/mic_target_error.h"
#include "ks_firmware_loader/src/mic/serial_library.h"
#include "ks_firmware_loader/src/mic/serial_port_error.h"

#include <QByteArrayList>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <type_traits>
#include <unistd.h>

#include "run_until_done.h"

using namespace std::chrono_literals;
using mic_test::MicTest;
using mic_test::waitUntil;

namespace {

// Everything one listener received: the concatenated chunks, each error's text, and whether the
// stream ended.
struct Heard {
    QByteArray bytes;
    QStringList errors;
    bool done = false;
};

// The lambdas capture heard by reference, so heard must outlive the returned Subscription; the
// tests keep both in the same scope.
ks::Subscription record(ks::MicTarget &target, Heard &heard) {
    return target.stream().listen([&heard](const QByteArray &chunk) { heard.bytes += chunk; },
                                  [&heard](const std::exception_ptr &error) { heard.errors.append(ks::errorText(error)); },
                                  [&heard] { heard.done = true; });
}

// Returns a fixed text when the action does not throw, so a missing failure shows up as a string
// mismatch rather than a crash.
QString failureOf(const std::function<void()> &action) {
    try {
        action();
    } catch (...) {
        return ks::errorText(std::current_exception());
    }
    return QStringLiteral("no failure");
}

} // namespace

// Listeners added before the first chunk get it. The late listener gets only the chunks sent after
// it subscribed, with no replay, while the earlier two keep accumulating.
TEST_F(MicTest, EveryListenerGetsEveryChunkWhileItListens) {
    ks::MicTarget &mic = open();
    Heard first;
    Heard second;
    const ks::Subscription firstSub = record(mic, first);
    const ks::Subscription secondSub = record(mic, second);
    microphone.sendRaw("early ");
    ASSERT_TRUE(waitUntil([&] { return first.bytes == "early " && second.bytes == "early "; }));

    Heard late;
    const ks::Subscription lateSub = record(mic, late);
    microphone.sendRaw("later");
    ASSERT_TRUE(waitUntil([&] { return late.bytes == "later"; }));
    EXPECT_EQ(first.bytes, "early later");
    EXPECT_EQ(second.bytes, "early later");
}

// Sends all 256 byte values both ways. The console is silenced so that the simulator's answers do
// not mix with the raw bytes read back.
TEST_F(MicTest, BytesPassUnchangedBothWays) {
    ks::MicTarget &mic = open();
    QByteArray all;
    for (int i = 0; i < 256; ++i) {
        all.append(static_cast<char>(i));
    }
    Heard heard;
    const ks::Subscription sub = record(mic, heard);
    microphone.console().silent = true;
    mic.port().write(all + "\r");
    microphone.sendRaw(all);
    ASSERT_TRUE(waitUntil([&] { return heard.bytes.size() == all.size(); }));
    EXPECT_EQ(heard.bytes, all);
    // The written bytes contain LF at value 10 and CR at value 13, and end with the added "\r", so
    // they make exactly three lines: 0 to 9, then 11 to 12, then 14 to 255.
    ASSERT_TRUE(waitUntil([&] { return microphone.receivedLines().size() == 3; }));
    // The simulator splits lines at CR and LF.
    EXPECT_EQ(microphone.receivedLines().join(QString()).toLatin1(), all.left(10) + all.mid(11, 2) + all.mid(14));
}

// The listeners' completion is checked right after close() without waiting, so close ends each
// stream synchronously. Only the simulator's disconnect is waited for.
TEST_F(MicTest, ClosingEndsEveryListenersStream) {
    ks::MicTarget &mic = open();
    Heard first;
    Heard second;
    const ks::Subscription firstSub = record(mic, first);
    const ks::Subscription secondSub = record(mic, second);
    mic.close();
    EXPECT_TRUE(first.done);
    EXPECT_TRUE(second.done);
    EXPECT_TRUE(waitUntil([&] { return !microphone.isConnected(); }));
}

// After the first error arrives, 100 ms more of event loop gives room for a second error or a
// completion. Neither may come, and the target does not count as closed.
TEST_F(MicTest, UnpluggingSendsOneLinkErrorAndNothingMore) {
    ks::MicTarget &mic = open();
    Heard heard;
    const ks::Subscription sub = record(mic, heard);
    microphone.unplug();
    ASSERT_TRUE(waitUntil([&] { return !heard.errors.isEmpty(); }));
    mic_test::settle(100ms);
    EXPECT_EQ(heard.errors, QStringList{QStringLiteral("Exception: Was the serial device unpluged?")});
    EXPECT_FALSE(heard.done);
    EXPECT_FALSE(mic.isClosed());
}

// After close, a write throws with error code -1 instead of reaching the library.
TEST_F(MicTest, WritingAfterCloseFailsWithoutTouchingThePort) {
    ks::MicTarget &mic = open();
    mic.close();
    EXPECT_EQ(failureOf([&] { mic.port().write("ping\r"); }), QStringLiteral("SerialPortError: Port not open (error -1)"));
}

// Once the far end is gone, the write's failure carries the library's own message and code, here
// 32.
TEST_F(MicTest, AWriteThatTheLinkRefusesRaisesTheLibrarysError) {
    ks::MicTarget &mic = open();
    microphone.unplug();
    mic_test::settle();
    EXPECT_EQ(failureOf([&] { mic.port().write("ping\r"); }),
              QStringLiteral("SerialPortError: Broken pipe (error 32)"));
}

// Three open and close rounds on the same port with the blocking constructor. Each one must
// connect and receive data, and the simulator counts three separate connections.
TEST_F(MicTest, APortClosedAndOpenedAgainAtOnceOpens) {
    for (int round = 0; round < 3; ++round) {
        ks::MicTarget &mic = open();
        Heard heard;
        const ks::Subscription sub = record(mic, heard);
        microphone.sendRaw("hello");
        ASSERT_TRUE(waitUntil([&] { return heard.bytes == "hello"; })) << "round " << round;
        mic.close();
    }
    EXPECT_EQ(microphone.connections(), 3);
}

// Opens asynchronously through MicTarget::open, driven to completion by runUntilDone. Waiting for
// the connection count to reach the round number confirms that each reopen made a new connection.
TEST_F(MicTest, APortClosedAndOpenedAgainAtOnceOpensWithoutBlockingTheLoop) {
    for (int round = 1; round <= 3; ++round) {
        const std::shared_ptr<ks::MicTarget> mic =
            testing_support::runUntilDone(ks::MicTarget::open(mic_test::kPortName));
        ASSERT_TRUE(waitUntil([&] { return microphone.isConnected() && microphone.connections() == round; }))
            << "round " << round;
        Heard heard;
        const ks::Subscription sub = record(*mic, heard);
        microphone.sendRaw("hello");
        ASSERT_TRUE(waitUntil([&] { return heard.bytes == "hello"; })) << "round " << round;
        mic->close();
    }
}

// There are three failure paths. A name the library does not list gives "No such serial port" with
// code 2. A listed path with no listener, or an injected refuse-open fault on a reachable path,
// gives the generic "Failed to open port" text.
TEST_F(MicTest, TheOpenFailsForAnUnknownNameAndAnUnreachablePort) {
    EXPECT_EQ(failureOf([] { ks::MicTarget("ttyNONE"); }),
              QStringLiteral("SerialPortError: No such serial port: ttyNONE (error 2)"));
    mic_test::setPorts(QStringLiteral("ttyGONE=") + socketDir.filePath(QStringLiteral("nobody.sock")));
    EXPECT_EQ(failureOf([] { ks::MicTarget("ttyGONE"); }), QStringLiteral("Exception: Failed to open port ttyGONE"));
    qputenv("KS_SERIAL_FAULTS", "ttyGONE=refuse-open");
    // kPortName stays listed next to ttyGONE, and both point at the microphone, so only the fault
    // makes the open fail.
    mic_test::setPorts(mic_test::kPortName + u'=' + microphone.path() + QStringLiteral(";ttyGONE=") + microphone.path());
    EXPECT_EQ(failureOf([] { ks::MicTarget("ttyGONE"); }), QStringLiteral("Exception: Failed to open port ttyGONE"));
}

// A bare Unix socket whose one accepted connection a separate thread closes at once. The open must
// fail with the generic text, and the thread is joined before the socket closes.
TEST_F(MicTest, AFarEndThatDropsTheConnectionAtOnceIsABusyPort) {
    const QString path = socketDir.filePath(QStringLiteral("busy.sock"));
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.toLocal8Bit().constData());
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(server, 1), 0);
    std::thread dropper([server] { ::close(::accept(server, nullptr, nullptr)); });
    mic_test::setPorts(QStringLiteral("ttyBUSY=") + path);
    EXPECT_EQ(failureOf([] { ks::MicTarget("ttyBUSY"); }), QStringLiteral("Exception: Failed to open port ttyBUSY"));
    dropper.join();
    ::close(server);
}

// An injected configuration refusal fails the open with code 22. The simulator then sees one
// connection that has already gone, so the port was closed. Once the fault is cleared, a normal
// open and read work with no errors.
TEST_F(MicTest, ARefusedConfigurationClosesThePortSoThatItOpensAgain) {
    qputenv("KS_SERIAL_FAULTS", QStringLiteral("%1=refuse-config").arg(mic_test::kPortName).toLocal8Bit());
    EXPECT_EQ(failureOf([] { ks::MicTarget(mic_test::kPortName); }),
              QStringLiteral("SerialPortError: Configuration refused by the port (error 22)"));
    // The simulator takes one client at a time: a port left open would make it drop the next.
    ASSERT_TRUE(waitUntil([&] { return microphone.connections() == 1 && !microphone.isConnected(); }));
    qunsetenv("KS_SERIAL_FAULTS");
    ks::MicTarget &mic = open();
    Heard heard;
    const ks::Subscription sub = record(mic, heard);
    microphone.sendRaw("still here");
    ASSERT_TRUE(waitUntil([&] { return heard.bytes == "still here"; }));
    EXPECT_TRUE(heard.errors.isEmpty());
}

// A pty path works as a port: a command written to it draws the simulator's reply, and closing the
// pty reports an error on the stream.
TEST_F(MicTest, APseudoTerminalWorksAsAPort) {
    micsim::SimulatedMicrophone onPty;
    onPty.listenOnPty();
    mic_test::setPorts(QStringLiteral("ttyPTY=") + onPty.path());
    ks::MicTarget mic(QStringLiteral("ttyPTY"));
    Heard heard;
    const ks::Subscription sub = record(mic, heard);
    mic.port().write("sysid get\r");
    ASSERT_TRUE(waitUntil([&] { return heard.bytes.contains("SysID: 0A:1B:2C:3D"); }));
    onPty.unplug();
    ASSERT_TRUE(waitUntil([&] { return !heard.errors.isEmpty(); }));
    mic.close();
}

TEST_F(MicTest, ThePortNameIsTheNameTheLibraryGives) {
    EXPECT_EQ(open().port().name(), std::optional<QString>(mic_test::kPortName));
}

// Saves the variable and restores it at the end. With the variable unset, the plain library name
// is loaded; with it set, the given path is loaded as it stands.
TEST(SerialLibraryTest, LoadsTheRealLibraryByNameUnlessThePathIsSet) {
    const QByteArray saved = qgetenv(ks::SerialLibrary::kPathVariable);
    qunsetenv(ks::SerialLibrary::kPathVariable);
    EXPECT_EQ(ks::SerialLibrary::fileToLoad(), QStringLiteral("serialport"));
    qputenv(ks::SerialLibrary::kPathVariable, "/opt/lib/libother.so");
    EXPECT_EQ(ks::SerialLibrary::fileToLoad(), QStringLiteral("/opt/lib/libother.so"));
    qputenv(ks::SerialLibrary::kPathVariable, saved);
}

TEST(SerialLibraryTest, TheReadWorkerWaitsHalfASecondAtMost) { EXPECT_EQ(ks::SerialReader::kWaitLimit, 500ms); }

TEST(SerialLibraryTest, ByteCountsAreTakenAsIntsNotAsTheResultEnum) {
    // A count above 0 is no value of sp_return, whose enumerators run from -4 to 0.
    using Library = ks::SerialLibrary;
    // Each of the three entry points must return int when called with the argument types listed.
    EXPECT_TRUE((std::is_same_v<std::invoke_result_t<decltype(Library::sp_input_waiting), sp_port *>, int>));
    EXPECT_TRUE(
        (std::is_same_v<std::invoke_result_t<decltype(Library::sp_nonblocking_read), sp_port *, void *, size_t>, int>));
    EXPECT_TRUE((std::is_same_v<
                 std::invoke_result_t<decltype(Library::sp_nonblocking_write), sp_port *, const void *, size_t>, int>));
}

// 300 bytes arrive whole through the stream, and the write reports all 300 as its count, which is
// above every sp_return value.
TEST_F(MicTest, ChunksLongerThanTheResultEnumCanCountArriveWhole) {
    ks::MicTarget &mic = open();
    Heard heard;
    const ks::Subscription sub = record(mic, heard);
    const QByteArray chunk(300, 'k');
    microphone.sendRaw(chunk);
    ASSERT_TRUE(waitUntil([&] { return heard.bytes.size() >= chunk.size(); }));
    EXPECT_EQ(heard.bytes, chunk);
    EXPECT_EQ(mic.port().write(chunk), chunk.size());
}

// The listing keeps the order the variable gives, not sorted order. The array ends at a null entry
// and is freed through the library.
TEST_F(MicTest, TheStandInListsItsPortsInTheirOrder) {
    mic_test::setPorts(QStringLiteral("ttyB=/tmp/b.sock;ttyA=/tmp/a.sock;ttyC=/tmp/c.sock"));
    const ks::SerialLibrary &library = ks::SerialLibrary::instance();
    sp_port **ports = nullptr;
    ASSERT_EQ(library.sp_list_ports(&ports), SP_OK);
    QStringList names;
    for (sp_port **port = ports; *port; ++port) {
        names.append(QString::fromLocal8Bit(library.sp_get_port_name(*port)));
    }
    library.sp_free_port_list(ports);
    EXPECT_EQ(names, QStringList({"ttyB", "ttyA", "ttyC"}));
}
