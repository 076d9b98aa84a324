#pragma once

#include "ks_tidewell_app/src/utils/controllers/action_controller.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include "ks_firmware_loader/src/async/completer.h"
#include "ks_firmware_loader/src/async/exceptions.h"

#include <memory>

namespace screen_bridge_test {

// A run's service call, held open until the test lets it end.
struct Gate {
    ks::Completer<> opened;
    bool fails = false;

    void pass() { opened.complete(); }
    void fail() {
        fails = true;
        opened.complete();
    }
};

// An action controller of each logging kind whose work waits on a gate.
class TestController : public tidewell::ActionController {
public:
    explicit TestController(tidewell::ProviderContainer &container)
        : ActionController(container, QStringLiteral("testController")) {}

    // Logs a failure at WARNING only.
    QCoro::Task<> run(std::shared_ptr<Gate> gate) {
        auto work = [gate]() -> QCoro::Task<> { co_await passage(gate); };
        co_await runWarned(QStringLiteral("run"), std::move(work));
    }

    // Logs INFO before and after, whatever the outcome.
    QCoro::Task<> report(std::shared_ptr<Gate> gate) {
        auto work = [gate]() -> QCoro::Task<> { co_await passage(gate); };
        co_await runReported(QStringLiteral("Report started"), QStringLiteral("Report ended"), std::move(work));
    }

private:
    static QCoro::Task<> passage(std::shared_ptr<Gate> gate) {
        co_await gate->opened;
        if (gate->fails) {
            throw ks::Exception(QStringLiteral("boom"));
        }
    }
};

inline const tidewell::Provider<TestController> testControllerProvider{
    QStringLiteral("testControllerProvider"), tidewell::ProviderLifetime::releasedWhenUnwatched,
    [](tidewell::ProviderRef &ref) { return std::make_shared<TestController>(ref.container()); }};

} // namespace screen_bridge_test
