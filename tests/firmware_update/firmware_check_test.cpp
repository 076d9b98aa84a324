/*
 * Checks how FirmwareUpdateService::checkFirmwareAt reports each kind of bad archive. checkOutcome
 * tells an exception thrown by the call itself apart from one raised when the returned task is
 * run. Each case writes its bytes over one path in a temporary folder and compares the outcome
 * text. A path with no file is checked last.
 */
#include "ks_tidewell_app/src/features/firmware_update/application/firmware_update_service.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/error_text.h"
#include "ks_firmware_loader/src/firmware/cua_archive.h"

#include "tools/device_sim/src/cua_builder.h"
#include "tools/device_sim/src/hostile_zip.h"

#include "run_until_done.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Where a failure of the check arrives: "call: <text>" when the call itself raised it,
// "task: <text>" when the returned task failed with it.
QString checkOutcome(tidewell::FirmwareUpdateService &service, const QString &path) {
    // The task is held in an optional so it can be created inside the first try and run inside the
    // second, which keeps the two failure points apart.
    std::optional<QCoro::Task<ks::CuaInfo>> checking;
    try {
        checking.emplace(service.checkFirmwareAt(path));
    } catch (...) {
        return QStringLiteral("call: ") + ks::errorText(std::current_exception());
    }
    try {
        const ks::CuaInfo info = testing_support::runUntilDone(std::move(*checking));
        return QStringLiteral("opened: ") + info.toString();
    } catch (...) {
        return QStringLiteral("task: ") + ks::errorText(std::current_exception());
    }
}

TEST(FirmwareCheck, FormatErrorsFailTheTaskAndEveryOtherErrorTheCall) {
    QTemporaryDir folder;
    tidewell::ProviderContainer container;
    tidewell::FirmwareUpdateService service(container, ks::Logger::silent());
    struct Case {
        const char *name;
        QByteArray bytes;
        QString outcome;
    };
    // Format errors in the information text fail the task. A file that is no ZIP, and an entry
    // claiming 2^40 = 1099511627776 bytes (more than kMaxEntryBytes), fail the call itself.
    const Case cases[] = {
        {"good", sim::CuaBuilder().info(0x1a2b).entry(QStringLiteral("fw.bin"), "F").build(),
         QStringLiteral("opened: CuaInfo: DevTypeID=1a2b, 2 files")},
        {"information not UTF-8", sim::CuaBuilder().entry(QStringLiteral("update.info"), "\xff DevTypeID=0x1a2b").build(),
         QStringLiteral("task: Cua file cannot be loaded")},
        {"type not hexadecimal", sim::CuaBuilder().entry(QStringLiteral("update.info"), "DevTypeID=0x1 2b").build(),
         QStringLiteral("task: Cua file cannot be loaded")},
        {"no ZIP", "no zip at all", QStringLiteral("call: Exception: Cua is missing DevTypeID")},
        {"an entry claiming 2^40 bytes",
         sim::HostileZip()
             .stored(QStringLiteral("update.info"), "DevTypeID=0x1a2b", 16)
             .stored(QStringLiteral("fw.bin"), "F", quint64(1) << 40)
             .build(),
         QStringLiteral("call: Exception: Cua file is too large: entry fw.bin claims 1099511627776 bytes, more than ") +
             QString::number(ks::CuaArchive::kMaxEntryBytes)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Truncate makes each case's bytes the whole file, whatever the previous case wrote.
        const QString path = folder.filePath(QStringLiteral("fw.cua"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        EXPECT_EQ(checkOutcome(service, path), c.outcome);
    }
    // Only the fixed start of the missing file's message is compared.
    EXPECT_TRUE(checkOutcome(service, folder.filePath(QStringLiteral("missing.cua")))
                    .startsWith(QStringLiteral("call: Exception: Cannot read ")));
}

} // namespace
