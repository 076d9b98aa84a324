#include "ks_firmware_loader/src/scanner/ks_device_scanner.h"

#include "ks_firmware_loader/src/async/detached_task.h"
#include "ks_firmware_loader/src/async/error_text.h"
#include "ks_firmware_loader/src/async/event_loop_yield.h"

namespace ks {

namespace {

std::unique_ptr<QUdpSocket> bindPlaceholder(quint16 port) {
    auto socket = std::make_unique<QUdpSocket>();
    if (!socket->bind(QHostAddress::AnyIPv4, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        throw Exception(
            QStringLiteral("Cannot hold UDP port %1: %2").arg(QString::number(port), socket->errorString()));
    }
    return socket;
}

} // namespace

KSDeviceScanner::KSDeviceScanner(Logger *logger, ScannerTimings timings) : logger_(logger), timings_(timings) {}

QCoro::Task<std::shared_ptr<KSDeviceScanner>> KSDeviceScanner::create(Logger *logger, ScannerTimings timings) {
    std::shared_ptr<KSDeviceScanner> scanner(new KSDeviceScanner(logger, timings));
    scanner->dummySocket_ = bindPlaceholder(kCnapPort);
    scanner->dummyBootSocket_ = bindPlaceholder(kBootloaderPort);
    co_return scanner;
}

BroadcastStream<KSDevicePtr> &KSDeviceScanner::scan(QList<QHostAddress> addresses, ProgressCallback onProgress) {
    if (addresses.isEmpty()) {
        throw ArgumentError(QStringLiteral("A scan needs at least one address"));
    }
    onProgress_ = std::move(onProgress);
    updateProgress(true);
    total_ = static_cast<int>(addresses.size());
    cancelled_ = false;
    runDetached(run(shared_from_this(), std::move(addresses)), [logger = logger_](const QString &failure) {
        if (logger) {
            logger->severe(failure);
        }
    });
    return devices_;
}

QCoro::Task<> KSDeviceScanner::run(std::shared_ptr<KSDeviceScanner>, QList<QHostAddress> addresses) {
    try {
        co_await sendLoop(std::move(addresses));
        log(LogLevel::fine, QStringLiteral("Send loop done"));
        co_await finished_;
    } catch (...) {
        log(LogLevel::severe, errorText(std::current_exception()));
    }
    closeScanner();
}

QCoro::Task<> KSDeviceScanner::sendLoop(QList<QHostAddress> addresses) {
    for (const QHostAddress &address : addresses) {
        co_await yieldToEventLoop{};
        if (cancelled_) {
            co_return;
        }
        std::unique_ptr<CNAPSocket> socket = co_await CNAPSocket::connect(address, timings_.portRetry);
        if (cancelled_) {
            socket->close();
            co_return;
        }
        ++sent_;
        updateProgress();
        runDetached(probe(shared_from_this(), std::move(socket)), [logger = logger_](const QString &failure) {
            if (logger) {
                logger->severe(failure);
            }
        });
    }
}

QCoro::Task<KSDevicePtr> KSDeviceScanner::identify(CNAPSocket &socket) {
    try {
        co_return co_await socket.getDevice(timings_.cnap);
    } catch (const TimeoutException &) {
        // Silent on CNAP: maybe it sits in its bootloader.
    }
    co_return co_await socket.getBootloaderDevice(timings_.bootInfoTimeout);
}

QCoro::Task<> KSDeviceScanner::probe(std::shared_ptr<KSDeviceScanner>, std::unique_ptr<CNAPSocket> socket) {
    try {
        const KSDevicePtr device = co_await identify(*socket);
        ++found_;
        if (!devices_.isClosed()) {
            devices_.add(device);
        }
        log(LogLevel::info, device->toString());
    } catch (const TimeoutException &timeout) {
        log(LogLevel::fine, timeout.toString());
    } catch (...) {
        log(LogLevel::severe, errorText(std::current_exception()));
    }
    socket->close();
    ++done_;
    updateProgress();
}

void KSDeviceScanner::updateProgress(bool reset) {
    if (reset) {
        total_ = sent_ = done_ = found_ = 0;
    }
    if (onProgress_) {
        onProgress_(ScannerProgress{total_, sent_, done_});
    }
    if (total_ != 0 && done_ == total_) {
        finished_.complete();
    }
}

QCoro::Task<> KSDeviceScanner::cancel() {
    cancelled_ = true;
    const int requested = total_;
    total_ = sent_;
    if (done_ == total_) {
        finished_.complete();
    }
    co_await finished_;
    closeScanner();
    log(LogLevel::info, QStringLiteral("Scan Cancelled! (%1 of %2 completed)").arg(sent_).arg(requested));
}

void KSDeviceScanner::closeScanner() {
    dummySocket_->close();
    dummyBootSocket_->close();
    if (!devices_.isClosed()) {
        devices_.close();
    }
}

void KSDeviceScanner::log(LogLevel level, const QString &message) const {
    if (logger_) {
        logger_->log(level, message);
    }
}

} // namespace ks
