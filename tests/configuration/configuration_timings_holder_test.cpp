/*
 * Checks that the service taken from its provider reads its settle time, number of online tries
 * and request limits from the timings provider rather than from its defaults. One device answers
 * the upload, then takes every later request and never answers, so each online try uses exactly
 * one request and the count after the upload equals the tries allowed.
 */
#include "ks_tidewell_app/src/features/configuration/application/configuration_service.h"
#include "ks_tidewell_app/src/features/configuration/application/configuration_timings_provider.h"

#include "tools/device_sim/src/config_pages.h"

#include <QFile>

#include <algorithm>

#include "service_fixture.h"

using namespace std::chrono_literals;

namespace {

class ConfigurationTimingsHolderTest : public ServiceFixture {
protected:
    ConfigurationTimingsHolderTest() : ServiceFixture(1) {}

    QString writeFile() {
        const QString path = documents_.filePath(QStringLiteral("a.cfg"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(sim::ConfigPages::defaultConfiguration());
        return path;
    }

    // Online checks asked after the upload: every request but the upload itself.
    int requestsAfterUpload() {
        const auto &requests = device(0).httpRequests();
        const auto upload = std::find_if(requests.begin(), requests.end(),
                                         [](const auto &request) { return request.path() == "/upload.cgi"; });
        // With no upload recorded the count is zero; otherwise the upload itself is left out, so
        // [upload, check, check] gives 2.
        return upload == requests.end() ? 0 : int(std::distance(upload, requests.end())) - 1;
    }
};

TEST_F(ConfigurationTimingsHolderTest, TheProvidersServiceWaitsAndTriesAsTheHolderSays) {
    tidewell::ConfigurationTimings timings;
    timings.settle = 10ms;
    timings.onlineAttempts = 2;
    // Both web limits are short, so each unanswered try ends within a fraction of a second and the
    // run fails soon.
    timings.online.request.timeouts = ks::HttpTimeouts{50ms, 100ms};
    container_.read(tidewell::configurationTimingsProvider)->setState(timings);
    const auto service = container_.read(tidewell::configurationServiceProvider);
    service->setConfigFile(await(service->checkConfigurationAt(writeFile())));
    selection().setTargetSelected(true, entry(0));
    // The upload is answered, then every request is taken and left unanswered.
    sim::HttpFaults silent;
    silent.acceptAndNeverAnswer = true;
    faultWebPagesAfterUpload(0, silent);

    await(service->configureDevices());

    EXPECT_EQ(entry(0)->status, tidewell::DeviceStatus::fail);
    // Two online tries were allowed, and each left exactly one request behind.
    EXPECT_EQ(requestsAfterUpload(), 2);
}

} // namespace
