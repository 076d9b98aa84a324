#include "ks_tidewell_app/src/features/configuration/application/configuration_file.h"
#include "ks_tidewell_app/src/features/configuration/application/configuration_service.h"
#include "ks_tidewell_app/src/features/configuration/application/selected_config_file.h"
#include "ks_tidewell_app/src/features/configuration/domain/configuration_data.h"

#include "tools/device_sim/src/config_pages.h"

#include "fed_fifo.h"

#include <QFile>

#include "service_fixture.h"
#include "wait_until.h"

using namespace std::chrono_literals;

namespace {

constexpr auto kOnlineTry = 100ms;

// The simulated devices answer from this thread's loop, which a loaded machine can hold up past a
// shrunk limit: every answered request and the refresh after a run wait as long as the program's,
// so an answer read late changes no outcome. Only the settling and the number of tries are cut.
class ConfigurationServiceTest : public ServiceFixture {
protected:
    ConfigurationServiceTest() : ServiceFixture(3) {}

    void SetUp() override {
        ServiceFixture::SetUp();
        container_.read(tidewell::scannerTimingsProvider)->setState(ks::ScannerTimings{});
    }

    static tidewell::ConfigurationTimings quickTimings() {
        tidewell::ConfigurationTimings timings;
        timings.settle = 10ms;
        timings.onlineAttempts = 3;
        return timings;
    }

    tidewell::ConfigurationService service(const tidewell::ConfigurationTimings &timings = quickTimings()) {
        return tidewell::ConfigurationService(container_, ks::Logger::get(QStringLiteral("application")), timings);
    }

    // A configuration file of the simulated hardware whose body bytes are all `fill`.
    QString writeFile(const QString &name, char fill, bool isDev = true) {
        QByteArray bytes = sim::ConfigPages::defaultConfiguration();
        bytes.replace(12, bytes.size() - 12, QByteArray(bytes.size() - 12, fill));
        bytes[9] = isDev ? static_cast<char>(0x80) : '\0';
        const QString path = documents_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    int uploads(int i) {
        int count = 0;
        for (const auto &request : device(i).httpRequests()) {
            count += request.path() == "/upload.cgi" ? 1 : 0;
        }
        return count;
    }

    std::optional<tidewell::ConfigurationData> shown() {
        return container_.read(tidewell::configurationFileProvider)->state();
    }
};

TEST_F(ConfigurationServiceTest, ARunUploadsToEveryTargetAndAnOfflineDeviceOnlyFails) {
    watching_.push_back(container_.listen(tidewell::configurationFileProvider, [] {}));
    auto configuration = service();
    const QString path = writeFile(QStringLiteral("a.cfg"), 'A');
    const tidewell::ConfigurationData data = await(configuration.checkConfigurationAt(path));
    configuration.setConfigFile(data);
    selectAll();
    sim::HttpFaults refused;
    refused.refuseConnections = true;
    device(2).setHttpFaults(refused);
    testing_support::LogCapture presentation(QStringLiteral("presentation"));

    await(configuration.configureDevices());

    for (int i : {0, 1}) {
        EXPECT_EQ(device(i).configuration().at(20), 'A');
        EXPECT_TRUE(std::any_of(device(i).httpRequests().begin(), device(i).httpRequests().end(),
                                [](const auto &request) { return request.path() == kRenamePath.toUtf8(); }));
    }
    EXPECT_EQ(entry(2)->status, tidewell::DeviceStatus::fail);
    EXPECT_TRUE(presentation.lines.contains(QStringLiteral("INFO Updating Configuration")));
    const QString failure = QStringLiteral("WARNING Cfg load failed for ") + entry(2)->ip.toString() + u':';
    EXPECT_TRUE(std::any_of(applicationLog_.lines.begin(), applicationLog_.lines.end(),
                            [&](const QString &line) { return line.startsWith(failure); }));
    // The refresh of the two that took the file finds them online again.
    EXPECT_TRUE(testing_support::waitUntil(
        [&] {
            const auto &list = deviceList().state();
            return list.at(0)->status == tidewell::DeviceStatus::online &&
                   list.at(1)->status == tidewell::DeviceStatus::online;
        },
        30s));
}

// The service is released when nothing watches it; a run it started owns what it needs and
// goes on to its end.
TEST_F(ConfigurationServiceTest, ARunGoesOnWhenItsServiceIsDropped) {
    watching_.push_back(container_.listen(tidewell::configurationFileProvider, [] {}));
    auto configuration = std::make_unique<tidewell::ConfigurationService>(service());
    const QString path = writeFile(QStringLiteral("b.cfg"), 'B');
    const tidewell::ConfigurationData data = await(configuration->checkConfigurationAt(path));
    configuration->setConfigFile(data);
    selectAll();
    auto running = configuration->configureDevices();
    configuration.reset();
    await(std::move(running));
    for (int i : {0, 1, 2}) {
        EXPECT_EQ(device(i).configuration().at(20), 'B') << i;
    }
}

TEST_F(ConfigurationServiceTest, ADeviceThatNeverComesBackEndsFailedWithDeviceNotOnline) {
    // A failed try lasts at least its connect limit: a short one lets the tries run out soon.
    tidewell::ConfigurationTimings timings = quickTimings();
    timings.online.request.timeouts.connect = kOnlineTry;
    auto configuration = service(timings);
    configuration.setConfigFile(await(configuration.checkConfigurationAt(writeFile(QStringLiteral("a.cfg"), 'A'))));
    selection().setTargetSelected(true, entry(0));
    // The upload is answered, then the device stops answering its web pages.
    sim::HttpFaults unavailable;
    unavailable.statusOverride = 503;
    faultWebPagesAfterUpload(0, unavailable);

    await(configuration.configureDevices());

    EXPECT_EQ(entry(0)->status, tidewell::DeviceStatus::fail);
    EXPECT_TRUE(applicationLog_.lines.contains(QStringLiteral("WARNING Cfg load failed for ") +
                                               entry(0)->ip.toString() + QStringLiteral(": Exception: Device not online")));
}

// Each run writes the listed name back, and the refresh after it reads the device's name into
// the list: a name changed on the way would change again with every run.
TEST_F(ConfigurationServiceTest, ANameWithBlanksAmpersandPercentAndAccentStaysAsItIsRunAfterRun) {
    const QString name = QStringLiteral("Cfg A & 50% caf\u00e9");
    entry(0)->name = name;
    auto configuration = service();
    configuration.setConfigFile(await(configuration.checkConfigurationAt(writeFile(QStringLiteral("a.cfg"), 'A'))));
    const auto listed = [this] {
        const auto &list = deviceList().state();
        return *std::find_if(list.begin(), list.end(), [&](const auto &d) { return d->mac == entry(0)->mac; });
    };
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        selection().setTargetSelected(true, listed());

        await(configuration.configureDevices());
        ASSERT_TRUE(backgroundWorkEnded());

        EXPECT_EQ(device(0).identity().name, name);
        EXPECT_EQ(listed()->name, name);
        EXPECT_EQ(listed()->status, tidewell::DeviceStatus::online);
    }
}

// The run ends once every device has its outcome; the refresh it started goes on by itself,
// and the test waits for it rather than leaving it to outlive the test. The device holds its
// CNAP answers and the refresh waits an hour for them, so it is still running when the run has
// ended.
TEST_F(ConfigurationServiceTest, TheRefreshAfterARunGoesOnByItselfAfterTheRunHasEnded) {
    ks::ScannerTimings patient = container_.read(tidewell::scannerTimingsProvider)->state();
    patient.cnap.query = 1h;
    container_.read(tidewell::scannerTimingsProvider)->setState(patient);
    auto configuration = service();
    configuration.setConfigFile(await(configuration.checkConfigurationAt(writeFile(QStringLiteral("a.cfg"), 'A'))));
    selection().setTargetSelected(true, entry(0));
    device(0).holdCnapAnswers();

    await(configuration.configureDevices());

    EXPECT_GT(ks::runningDetachedTasks(), 0);
    device(0).releaseCnapAnswers();
    ASSERT_TRUE(backgroundWorkEnded());
    EXPECT_FALSE(device(0).cnapRequests().isEmpty());
}

TEST_F(ConfigurationServiceTest, AFileCheckedAndThenCancelledIsNeverSent) {
    watching_.push_back(container_.listen(tidewell::configurationFileProvider, [] {}));
    auto configuration = service();
    const tidewell::ConfigurationData a = await(configuration.checkConfigurationAt(writeFile(QStringLiteral("a.cfg"), 'A')));
    configuration.setConfigFile(a);
    const tidewell::ConfigurationData b =
        await(configuration.checkConfigurationAt(writeFile(QStringLiteral("b.cfg"), 'B', false)));
    EXPECT_FALSE(b.info == a.info);
    // The dialog for b was cancelled: nothing else is called.
    selection().setTargetSelected(true, entry(0));

    await(configuration.configureDevices());

    EXPECT_EQ(device(0).configuration().at(20), 'A');
    EXPECT_EQ(shown()->filename, QStringLiteral("a.cfg"));
    EXPECT_EQ(std::get<ks::ConfigInfo>(filter().state().at(tidewell::DeviceListFilterKeys::configFileFilter)), a.info);
}

TEST_F(ConfigurationServiceTest, ForgettingTheFileDropsTheFilterAndTheSelectionAndLeavesNothingToSend) {
    watching_.push_back(container_.listen(tidewell::configurationFileProvider, [] {}));
    auto configuration = service();
    configuration.setConfigFile(await(configuration.checkConfigurationAt(writeFile(QStringLiteral("a.cfg"), 'A'))));
    selectAll();

    configuration.setConfigFile(std::nullopt);

    EXPECT_FALSE(filter().state().contains(tidewell::DeviceListFilterKeys::configFileFilter));
    EXPECT_TRUE(selection().selectedTargets().empty());
    EXPECT_FALSE(shown().has_value());
    try {
        await(configuration.configureDevices());
        ADD_FAILURE() << "a run without a file succeeded";
    } catch (const ks::Exception &error) {
        EXPECT_EQ(error.toString(), QStringLiteral("Exception: Called on empty list"));
    }
}

TEST_F(ConfigurationServiceTest, ATargetSelectedTwiceIsConfiguredOnce) {
    auto configuration = service();
    configuration.setConfigFile(await(configuration.checkConfigurationAt(writeFile(QStringLiteral("a.cfg"), 'A'))));
    selection().setTargetSelected(true, entry(0));
    selection().setTargetSelected(true, entry(0));

    await(configuration.configureDevices());

    EXPECT_EQ(uploads(0), 1);
    EXPECT_EQ(entry(0)->status, tidewell::DeviceStatus::online);
}

TEST_F(ConfigurationServiceTest, AShortFileFailsTheCallItself) {
    auto configuration = service();
    const QString path = documents_.filePath(QStringLiteral("short.cfg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("KSCFG");
    file.close();
    EXPECT_THROW(configuration.checkConfigurationAt(path), ks::RangeError);
    EXPECT_THROW(configuration.checkConfigurationAt(documents_.filePath(QStringLiteral("missing.cfg"))), ks::Exception);
}

TEST_F(ConfigurationServiceTest, OnlyARegularFileWithinTheCapIsRead) {
    auto configuration = service();
    const QString fifo = documents_.filePath(QStringLiteral("fifo.cfg"));
    const testing_support::FedFifo fed(fifo, sim::ConfigPages::defaultConfiguration());
    ASSERT_TRUE(fed.created());
    const QString huge = documents_.filePath(QStringLiteral("huge.cfg"));
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Sparse: the size is there without the bytes.
    ASSERT_TRUE(file.resize(tidewell::ConfigurationService::kMaxFileBytes + 1));
    file.close();

    const QString notRegular = QStringLiteral("Exception: Configuration file is not a regular file");
    const struct {
        const char *what;
        QString path;
        QString failure;
    } cases[] = {
        {"a FIFO fed a whole configuration", fifo, notRegular},
        {"a device that gives nothing", QStringLiteral("/dev/null"), notRegular},
        {"a device that never ends", QStringLiteral("/dev/zero"), notRegular},
        {"a file past the cap", huge,
         QStringLiteral("Exception: Configuration file is too large: %1 holds more than 16777216 bytes").arg(huge)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            configuration.checkConfigurationAt(c.path);
            ADD_FAILURE() << "it was read";
        } catch (const ks::Exception &error) {
            EXPECT_EQ(error.toString(), c.failure);
        }
    }
    EXPECT_FALSE(container_.read(tidewell::selectedConfigFileProvider)->pending().has_value());
}

TEST(ConfigurationDataTest, TheVerifyTextShowsTheRevisionNumberAndTheDevelopmentFlag) {
    QByteArray bytes = sim::ConfigPages::defaultConfiguration();
    const tidewell::ConfigurationData data(QStringLiteral("x.cfg"), ks::ConfigInfo(bytes));
    EXPECT_EQ(data.toString(),
              QStringLiteral("Filename:\n x.cfg \n\nDevice hw id:\n 0a1b\nConfig version:\n 18(dev)\n"));
    bytes[9] = '\0';
    EXPECT_TRUE(tidewell::ConfigurationData(QStringLiteral("x.cfg"), ks::ConfigInfo(bytes))
                    .toString()
                    .endsWith(QStringLiteral("\n 18\n")));
}

} // namespace
