/*
 * Command-line tool that starts a simulated network of devices and runs until it is stopped.
 * Options are parsed and checked first. Then each device's configuration faults are set, the last
 * devices are switched to bootloader mode, the network starts, and one tab-separated line per
 * device gives its address, MAC and name. A std::exception thrown while building or starting the
 * network is printed to stderr and exits with status 1.
 */
#include "tools/device_sim/src/simulated_network.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <exception>

namespace {

// These values match the parser's defaults.
struct Options {
    int count = 1;
    int firstHost = 1;
    int inBootloader = 0;
    bool forgetConfiguration = false;
};

Options parseOptions(const QCoreApplication &app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Simulated network devices on 127.0.1.<first-host>.. (or the block in KS_LOOPBACK_BLOCK, such as 127.0.2) answering CNAP on UDP 7262 and HTTP on TCP 80,\n"
        "and the network bootloader on UDP 7263 once /update.cgi has switched them into it.\n"
        "Must run as root: every device listens on TCP port 80. Runs until Ctrl-C.");
    parser.addHelpOption();
    parser.addOption({"count", "Number of devices.", "N", "1"});
    parser.addOption({"first-host", "Last octet of the first device's address (1..254).", "host", "1"});
    parser.addOption({"in-bootloader", "Number of devices, the last ones, that start in their bootloader.", "K", "0"});
    parser.addOption(
        {"forget-configuration", "Devices put their factory configuration back whenever they enter their bootloader."});
    parser.process(app);
    bool countOk = false;
    bool firstOk = false;
    bool bootloaderOk = false;
    // toInt clears its ok flag for text that is not a whole number.
    const Options options{parser.value("count").toInt(&countOk), parser.value("first-host").toInt(&firstOk),
                          parser.value("in-bootloader").toInt(&bootloaderOk), parser.isSet("forget-configuration")};
    // A count below 1, a negative bootloader count, or more bootloader devices than devices shows
    // the help, and showHelp exits with status 1.
    if (!countOk || !firstOk || !bootloaderOk || options.count < 1 || options.inBootloader < 0 ||
        options.inBootloader > options.count) {
        parser.showHelp(1);
    }
    return options;
}

void printDevices(sim::SimulatedNetwork &network) {
    for (int i = 0; i < network.count(); ++i) {
        const sim::SimulatedDevice &device = network.device(i);
        std::printf("%s\t%s\t%s\n", qPrintable(device.address().toString()), qPrintable(device.identity().mac),
                    qPrintable(device.identity().name));
    }
    // Ctrl-C ends the process without flushing, and a pipe would otherwise hold the lines back.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const Options options = parseOptions(app);
    try {
        sim::SimulatedNetwork network(options.count, options.firstHost);
        for (int i = 0; i < options.count; ++i) {
            // The faults are read back and changed in place, so the other configuration fault
            // fields keep their values.
            sim::ConfigFaults config = network.device(i).configFaults();
            config.forgottenInBootloader = options.forgetConfiguration;
            network.device(i).setConfigFaults(config);
        }
        // The bootloader devices are the last ones: a count of 5 with in-bootloader 2 switches
        // devices 3 and 4.
        for (int i = options.count - options.inBootloader; i < options.count; ++i) {
            network.device(i).setMode(sim::DeviceMode::bootloader);
        }
        // Modes and faults are set before start, so each device begins in its chosen state.
        network.start();
        printDevices(network);
        return app.exec();
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "ks_device_sim: %s\n", failure.what());
        return 1;
    }
}
