/*
 * Holds the published connection together with the subscription that watches its target's errors.
 * set() replaces both. clear() and the destructor close the target and cancel the watch, and
 * updateInfo() publishes a new MicConnection that keeps the same target.
 */
#include "ks_tidewell_app/src/features/mic_update/data/mic_connection_repo.h"

#include "ks_firmware_loader/src/async/exceptions.h"

namespace tidewell {

namespace {

const QString kNoConnection = QStringLiteral("No connection to a microphone");

} // namespace

MicConnectionRepo::~MicConnectionRepo() {
    errorWatch_.cancel();
    if (state()) {
        state()->target->close();
    }
}

void MicConnectionRepo::set(std::shared_ptr<MicConnection> connection, ks::Subscription errorWatch) {
    errorWatch_ = std::move(errorWatch);
    setState(std::move(connection));
}

void MicConnectionRepo::updateInfo(MicInfo info) {
    if (!state()) {
        throw ks::Exception(QStringLiteral("micConnectionRepo: updateInfo: ") + kNoConnection);
    }
    // A new MicConnection is published instead of changing the held one, so anyone who still holds
    // the old pointer keeps reading its info unchanged.
    setState(std::make_shared<MicConnection>(MicConnection{state()->target, std::move(info)}));
}

MicInfo MicConnectionRepo::getInfo() const {
    if (!state()) {
        throw ks::Exception(QStringLiteral("micConnectionRepo: getInfo: ") + kNoConnection);
    }
    return state()->info;
}

void MicConnectionRepo::clear() {
    const std::shared_ptr<MicConnection> connection = state();
    if (connection) {
        connection->target->close();
    }
    errorWatch_.cancel();
    setState(nullptr);
}

// Compares addresses, so a second target opened on the same port does not count as the held one.
bool MicConnectionRepo::holds(const ks::MicTarget &target) const { return state() && state()->target.get() == &target; }

const Provider<MicConnectionRepo> micConnectionRepoProvider{
    QStringLiteral("micConnectionRepoProvider"), ProviderLifetime::keptForRun,
    [](ProviderRef &) { return std::make_shared<MicConnectionRepo>(); }};

} // namespace tidewell
