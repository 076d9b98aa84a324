// Times the local store with 10,000 devices: one putMany, one getAll, and 10,000 lookups by the
// end of the MAC text, as a scan makes them.
#include "bench_exit.h"

#include "ks_tidewell_app/src/features/database/data/object_box.h"
#include "ks_tidewell_app/src/utils/ipv4_extensions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <stdexcept>

namespace {

constexpr int kDevices = 10000;
constexpr double kPutTargetMs = 200;
constexpr double kReadTargetMs = 100;
constexpr double kLookupTargetMs = 500;

QString macOf(int index) {
    QString mac = QStringLiteral("00:1a:%1").arg(index, 8, 16, QChar(u'0'));
    for (int position = 8; position < mac.size(); position += 3) {
        mac.insert(position, u':');
    }
    return mac;
}

std::vector<std::shared_ptr<tidewell::DeviceDB>> devices() {
    std::vector<std::shared_ptr<tidewell::DeviceDB>> result;
    for (int i = 0; i < kDevices; ++i) {
        auto device = std::make_shared<tidewell::DeviceDB>();
        device->mac = macOf(i);
        device->name = QStringLiteral("Device %1").arg(i);
        device->type = QStringLiteral("KS-200");
        device->fwVer = QStringLiteral("2.1.0");
        device->cfgVer = QStringLiteral("8012");
        device->caclVer = QStringLiteral("7");
        device->schoolRef = 1 + i % 20;
        device->school.setTargetId(device->schoolRef);
        device->ip = tidewell::IntExtension::toIPv4(0x0A000000 + i);
        result.push_back(device);
    }
    return result;
}

double milliseconds(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e6; }

void print(const char *what, double ms, double targetMs) {
    std::printf("%-40s %8.1f ms (target < %.0f ms)%s\n", what, ms, targetMs, ms < targetMs ? "" : "  MISSED");
}

QCoro::Task<> run() {
    QTemporaryDir documents;
    if (!documents.isValid()) {
        throw std::runtime_error("no temporary folder");
    }
    tidewell::ObjectBoxOptions options;
    options.documentsFolder = documents.path();
    auto opening = tidewell::ObjectBox::create(std::move(options));
    const std::shared_ptr<tidewell::ObjectBox> objectBox = co_await std::move(opening);

    auto records = devices();
    QElapsedTimer timer;
    timer.start();
    auto putting = objectBox->deviceBox.putMany(records);
    co_await std::move(putting);
    print("putMany of 10,000 devices", milliseconds(timer), kPutTargetMs);

    timer.restart();
    auto reading = objectBox->deviceBox.getAll();
    const auto all = co_await std::move(reading);
    print("getAll of 10,000 devices", milliseconds(timer), kReadTargetMs);
    if (all.size() != std::size_t(kDevices)) {
        throw std::runtime_error("getAll missed devices");
    }

    auto query = objectBox->dbQueryDeviceMac();
    int found = 0;
    timer.restart();
    for (int i = 0; i < kDevices; ++i) {
        query.setParameter(tidewell::DeviceDB_::mac, records[std::size_t(i)]->mac.right(11));
        found += int(query.find().size());
    }
    const double lookupMs = milliseconds(timer);
    query.close();
    print("10,000 lookups by the MAC's last 11", lookupMs, kLookupTargetMs);
    std::printf("%-40s %8.1f us\n", "  per lookup", lookupMs * 1000 / kDevices);
    if (found != kDevices) {
        throw std::runtime_error("a lookup missed its device");
    }
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTimer::singleShot(0, [] { exitWhenDone(run(), "store_bench"); });
    return app.exec();
}
