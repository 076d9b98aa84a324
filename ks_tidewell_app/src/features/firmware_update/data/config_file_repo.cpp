/*
 * Stores and finds device configuration files in the ObjectBox store by MAC. Queries match only
 * the last 11 characters of the MAC, and their results are then filtered for the whole MAC. Reads
 * return the stored file, a write replaces any record with the same MAC within one job, and
 * storedDate gives the saved time of a record.
 */
#include "ks_tidewell_app/src/features/firmware_update/data/config_file_repo.h"

#include "ks_tidewell_app/src/features/database/data/object_box.h"
#include "ks_tidewell_app/src/utils/logger_providers.h"
#include "ks_tidewell_app/src/utils/providers/provider_ref.h"

#include "ks_firmware_loader/src/async/exceptions.h"

#include <algorithm>
#include <chrono>
#include <functional>

namespace tidewell {

namespace {

// The low four octets of a MAC text: all that a device in its bootloader reports.
constexpr qsizetype kMacSuffixLength = 11;

} // namespace

ConfigFileRepo::ConfigFileRepo(ks::Logger &logger, std::shared_ptr<ObjectBox> store)
    : logger_(&logger), store_(std::move(store)) {}

QCoro::Task<std::shared_ptr<ConfigFileDB>> ConfigFileRepo::lookup(std::shared_ptr<ObjectBox> store, QString mac) {
    Query<ConfigFileDB> query = store->dbQueryCfgMac();
    // The suffix may match records of other devices that share those octets; the exact comparison
    // after the query picks the record with the whole MAC.
    query.setParameter(ConfigFileDB_::mac, mac.right(kMacSuffixLength));
    std::vector<std::shared_ptr<ConfigFileDB>> found;
    std::exception_ptr failure;
    try {
        auto finding = query.findAsync();
        found = co_await std::move(finding);
    } catch (...) {
        failure = std::current_exception();
    }
    // The query is closed after both success and failure before any error is rethrown.
    query.close();
    if (failure) {
        std::rethrow_exception(failure);
    }
    const auto whole = std::find_if(found.begin(), found.end(), [&](const auto &record) { return record->mac == mac; });
    // Returns null when no found record has the whole MAC.
    co_return whole == found.end() ? nullptr : *whole;
}

QCoro::Task<ks::ConfigFile> ConfigFileRepo::readConfigfileinDB(const DeviceDB &device) const {
    const QString address = device.ip.toString();
    const QString mac = device.mac;
    ks::Logger *logger = logger_;
    logger->info(QStringLiteral("Lookup config file stored with ip: ") + address + QStringLiteral(" and mac: ") + mac);
    auto looking = lookup(store_, mac);
    const std::shared_ptr<ConfigFileDB> record = co_await std::move(looking);
    // A missing record and a record without a file both fail with the same text error.
    if (!record || !record->file) {
        throw ks::TextError(QStringLiteral("No config file for ") + address + QStringLiteral(" in DB"));
    }
    logger->info(QStringLiteral("found config file stored with id: ") + QString::number(record->id));
    co_return *record->file;
}

QCoro::Task<> ConfigFileRepo::storeConfigfile(std::shared_ptr<ConfigFileDB> record) const {
    const std::shared_ptr<ObjectBox> store = store_;
    ks::Logger *logger = logger_;
    Query<ConfigFileDB> query = store->dbQueryCfgMac();
    query.setParameter(ConfigFileDB_::mac, record->mac.right(kMacSuffixLength));
    // Looked up in the same job as the put, so two backups of one MAC at once leave one record.
    std::function<bool(const ConfigFileDB &)> sameMac = [mac = record->mac](const ConfigFileDB &stored) {
        return stored.mac == mac;
    };
    auto putting = store->configFileBox.putReplacing(record, query, std::move(sameMac));
    query.close();
    // The id of the stored record, as reported by the put.
    const qint64 id = co_await std::move(putting);
    logger->info(QStringLiteral("config file stored with id: ") + QString::number(id));
}

QCoro::Task<std::optional<QDateTime>> ConfigFileRepo::storedDate(QString mac) const {
    auto looking = lookup(store_, std::move(mac));
    const std::shared_ptr<ConfigFileDB> record = co_await std::move(looking);
    if (!record) {
        co_return std::nullopt;
    }
    // The stored time is converted to milliseconds since the epoch, so any fraction below a
    // millisecond is cut off.
    co_return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(record->date.time_since_epoch()).count());
}

// Made with the domain logger and the shared store, and released once nothing watches it.
const Provider<ConfigFileRepo> configRepositoryProvider{
    QStringLiteral("configRepositoryProvider"), ProviderLifetime::releasedWhenUnwatched, [](ProviderRef &ref) {
        return std::make_shared<ConfigFileRepo>(*ref.read(domainLoggerProvider), objectbox());
    }};

} // namespace tidewell
