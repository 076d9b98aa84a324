#include "ks_tidewell_app/src/features/firmware_update/application/firmware_update_service.h"
#include "ks_tidewell_app/src/features/firmware_update/application/firmware_update_timings_provider.h"

#include "tools/device_sim/src/cua_builder.h"
#include "tools/device_sim/src/firmware_image_builder.h"

#include <QFile>

#include "fast_bootloader_timings.h"
#include "service_fixture.h"
#include "wait_until.h"

using namespace std::chrono_literals;

namespace {

class FirmwareUpdateTimingsHolderTest : public ServiceFixture {
protected:
    FirmwareUpdateTimingsHolderTest() : ServiceFixture(3) {}

    // For the simulated bootloader's own device type.
    QString writeArchive() {
        const QString path = documents_.filePath(QStringLiteral("fw.cua"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(sim::CuaBuilder()
                       .info(0x1a2b)
                       .entry(QStringLiteral("fw.bin"), sim::FirmwareImageBuilder().records(8).build())
                       .build());
        return path;
    }
};

TEST_F(FirmwareUpdateTimingsHolderTest, TheProvidersServiceRunsWithTheHoldersLimits) {
    tidewell::FirmwareUpdateTimings timings;
    timings.maxLoaders = 2;
    // Shrunk only where attempts are to spare or the wait runs out by design: one late answer to
    // the trigger or to the backup's single online check would fail the run.
    timings.loader.mcfwu = testing_support::ownBootloaderTimings();
    timings.loader.bootInfoTimeout = 50ms;
    timings.restorePause = 10ms;
    container_.read(tidewell::firmwareUpdateTimingsProvider)->setState(timings);
    const auto service = container_.read(tidewell::firmwareUpdateServiceProvider);
    const QString path = writeArchive();
    service->setFirmwareFile(
        tidewell::FirmwareData(QStringLiteral("fw.cua"), path, await(service->checkFirmwareAt(path))));
    selectAll();

    auto run = service->flashTargets();
    ASSERT_TRUE(testing_support::waitUntil([&] { return !service->loaders().empty(); }, std::chrono::seconds(10)));
    const std::size_t loaders = service->loaders().size();
    await(std::move(run));

    EXPECT_EQ(loaders, 2u);
}

} // namespace
