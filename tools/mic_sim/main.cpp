#include "tools/mic_sim/src/simulated_microphone.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QMap>

#include <cstdio>
#include <exception>

namespace {

// Used only with --line-rate. The scheduler counts 10 bits a byte, so this allows 23040 bytes a
// second in each direction.
constexpr int kSerialLineBaud = 230400;
// Maps the CMD word of --status-error to the request it overrides. Any word not in this map makes
// the option invalid.
const QMap<QString, ks::MicCmd> kStatusRequests{{QStringLiteral("init"), ks::MicCmd::fileDownloadReq},
                                                {QStringLiteral("data"), ks::MicCmd::fileDownloadDataInd},
                                                {QStringLiteral("complete"), ks::MicCmd::fileDownloadCompleteInd},
                                                {QStringLiteral("rename"), ks::MicCmd::fileRenameReq}};

// Everything main needs from the command line, filled in once by parseOptions.
struct Options {
    QString socketPath;
    bool pty = false;
    QString portName;
    micsim::ConsoleKnobs console;
    bool lineRate = false;
    bool muteNotHeld = false;
    bool talking = false;
    bool strayFlags = false;
    QMap<ks::MicCmd, qint32> statusErrors;
};

Options parseOptions(const QCoreApplication &app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "A simulated microphone on a Unix socket (or a pseudo-terminal) for the stand-in serial library.\n"
        "Prints the two environment variables that point the application at it. Runs until Ctrl-C.");
    parser.addHelpOption();
    parser.addOption({"socket", "Unix socket path to listen on.", "path", QDir::temp().filePath("ks_mic_sim.sock")});
    parser.addOption({"pty", "Use a pseudo-terminal instead of a socket."});
    parser.addOption({"port-name", "The port's name in the port list.", "name", "ttyMIC0"});
    parser.addOption({"silent", "Answer nothing, as a sleeping microphone."});
    parser.addOption({"echo", "Echo each command line before its reply."});
    parser.addOption({"delay", "Milliseconds before each reply.", "ms", "0"});
    parser.addOption({"whole-chunks", "Send each reply in one chunk, without trace lines."});
    parser.addOption({"line-rate", "Hold both directions to 230400 baud (8N1)."});
    parser.addOption({"mute-not-held", "Act as if the mute button is not held at a reset."});
    parser.addOption({"boot-loop", "After a reset, print the boot banner every MS milliseconds and never come up.",
                      "ms", "0"});
    parser.addOption({"talking", "Print trace lines without a pause (at the line rate with --line-rate)."});
    parser.addOption({"stray-flags", "Send console text holding a flag byte (\"~ok\") before each reply frame."});
    parser.addOption({"status-error", "Answer the file-transfer request CMD (init, data, complete or rename) with "
                                      "the status CODE; may be given more than once.",
                      "CMD=CODE"});
    parser.process(app);
    Options options;
    options.socketPath = parser.value("socket");
    options.pty = parser.isSet("pty");
    options.portName = parser.value("port-name");
    options.console.silent = parser.isSet("silent");
    options.console.echo = parser.isSet("echo");
    // QString::toInt yields 0 for text that is not a number. A bad --delay therefore means no
    // delay, and a bad --boot-loop means the microphone boots once.
    options.console.replyDelay = std::chrono::milliseconds(parser.value("delay").toInt());
    options.console.bootLoopEvery = std::chrono::milliseconds(parser.value("boot-loop").toInt());
    options.console.wholeReplyChunks = parser.isSet("whole-chunks");
    options.lineRate = parser.isSet("line-rate");
    options.muteNotHeld = parser.isSet("mute-not-held");
    options.talking = parser.isSet("talking");
    options.strayFlags = parser.isSet("stray-flags");
    for (const QString &pair : parser.values("status-error")) {
        // For example, "data=-5" splits into "data" and "-5" and records status -5 for
        // fileDownloadDataInd. "data=1=2" has three parts and is refused.
        const QStringList parts = pair.split(u'=');
        const auto request = kStatusRequests.constFind(parts.value(0));
        bool isNumber = false;
        const qint32 code = parts.value(1).toInt(&isNumber);
        // parts.value(1) is an empty string when there is no second part, and that fails toInt. So
        // a bare "data" is refused too.
        if (parts.size() != 2 || request == kStatusRequests.constEnd() || !isNumber) {
            std::fprintf(stderr, "ks_mic_sim: bad --status-error %s\n", qPrintable(pair));
            // showHelp prints the help text and exits the process with status 1, so the insert
            // below only ever sees a known command and a number.
            parser.showHelp(1);
        }
        // If the same CMD is given twice, the later code wins, because QMap::insert replaces the
        // earlier value.
        options.statusErrors.insert(*request, code);
    }
    return options;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // Parsing runs outside the try, so bad options end the process inside showHelp before any
    // microphone is made.
    const Options options = parseOptions(app);
    try {
        micsim::SimulatedMicrophone microphone;
        microphone.console() = options.console;
        // The flag is phrased negatively, so the state takes its inverse: without --mute-not-held
        // the button counts as held.
        microphone.state().muteHeldAtReset = !options.muteNotHeld;
        microphone.remoteKnobs().strayFlagText = options.strayFlags;
        microphone.remoteKnobs().statusOverride = options.statusErrors;
        if (options.pty) {
            microphone.listenOnPty();
        } else {
            microphone.listenOnSocket(options.socketPath);
        }
        if (options.lineRate) {
            microphone.output().setLineRate(kSerialLineBaud);
        }
        if (options.talking) {
            microphone.startTalking();
        }
        // The second line maps the chosen port name to the path, for instance
        // KS_SERIAL_PORTS=ttyMIC0=<path> with the default name.
        std::printf("LIBSERIALPORT_PATH=%s\nKS_SERIAL_PORTS=%s=%s\n", SERIAL_STANDIN_LIBRARY,
                    qPrintable(options.portName), qPrintable(microphone.path()));
        // Ctrl-C ends the process without flushing, and a pipe would otherwise hold the lines back.
        std::fflush(stdout);
        // The microphone lives in this stack frame, so it stays alive for the whole event loop and
        // is destroyed when exec returns.
        return app.exec();
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "ks_mic_sim: %s\n", failure.what());
        return 1;
    }
}
