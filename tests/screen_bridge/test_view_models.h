/*
 * Supplies a counter held in a provider, a view model over it, and a controller state for
 * TestController, for tests to register as QML types. CounterModel reads the holder on every call
 * and re-emits countChanged from a listener it keeps, so QML bindings follow each change.
 * TestControllerState gives each run the gate waiting in nextGate and puts a fresh one in its
 * place.
 */
#pragma once

#include "test_controller.h"

#include "ks_tidewell_app/src/common_widgets/bridge/controller_state.h"
#include "ks_tidewell_app/src/common_widgets/bridge/view_model.h"
#include "ks_tidewell_app/src/utils/providers/state_notifier.h"

#include "ks_firmware_loader/src/async/exceptions.h"

namespace screen_bridge_test {

using CounterHolder = tidewell::StateNotifier<int>;

// Each new holder starts at 0, so a read after the holder is released yields 0 again.
inline const tidewell::Provider<CounterHolder> counterProvider{
    QStringLiteral("counterProvider"), tidewell::ProviderLifetime::releasedWhenUnwatched,
    [](tidewell::ProviderRef &) { return std::make_shared<CounterHolder>(0); }};

// Watches the counter and shows it; its operations fail in both ways an operation can.
class CounterModel : public tidewell::ViewModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using ViewModel::ViewModel;

    int count() const { return container().read(counterProvider)->state(); }

    Q_INVOKABLE void increment() { container().read(counterProvider)->setState(count() + 1); }
    // The co_return makes this lambda a coroutine, so its throw ends up inside the task that
    // launch gets.
    Q_INVOKABLE void failWhileRunning() {
        launch([]() -> QCoro::Task<> {
            throw ks::Exception(QStringLiteral("lost while running"));
            co_return;
        });
    }
    Q_INVOKABLE void failWhileStarting() {
        // With no co_ keyword this lambda is a plain function, so it throws while launch calls it,
        // before any task exists.
        launch([]() -> QCoro::Task<> { throw ks::StateError(QStringLiteral("lost while starting")); });
    }

signals:
    void countChanged();

protected:
    void watch(tidewell::ProviderContainer &container) override {
        keep(container.listen(counterProvider, [this] { emit countChanged(); }));
    }
};

// The QML face of TestController.
class TestControllerState : public tidewell::ControllerState {
    Q_OBJECT

public:
    explicit TestControllerState(QObject *parent = nullptr)
        : ControllerState(tidewell::watchedController(testControllerProvider), parent) {}

    // The gate of the next run; the test opens it.
    std::shared_ptr<Gate> nextGate = std::make_shared<Gate>();

    Q_INVOKABLE void run() {
        // std::exchange hands the current gate to this run and installs a new one at once, so a
        // test holding the old pointer opens exactly this run's gate.
        launch([this] { return controller<TestController>().run(std::exchange(nextGate, std::make_shared<Gate>())); });
    }
};

} // namespace screen_bridge_test
