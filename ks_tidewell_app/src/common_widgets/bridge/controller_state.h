#pragma once

#include "ks_tidewell_app/src/common_widgets/bridge/view_model.h"
#include "ks_tidewell_app/src/utils/controllers/action_controller.h"
#include "ks_tidewell_app/src/utils/providers/provider.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include <QString>

#include <functional>
#include <memory>

namespace tidewell {

// How a ControllerState reaches its controller's holder; made by watchedController().
struct WatchedController {
    std::function<ks::Subscription(ProviderContainer &, std::function<void()>)> listen;
    std::function<std::shared_ptr<ActionController>(ProviderContainer &)> read;
};

template <typename Controller>
WatchedController watchedController(const Provider<Controller> &provider) {
    return {[&provider](ProviderContainer &container, std::function<void()> onChange) {
                return container.listen(provider, std::move(onChange));
            },
            [&provider](ProviderContainer &container) -> std::shared_ptr<ActionController> {
                return container.read(provider);
            }};
}

// The QML face of an action controller: watches its holder (keeping the controller while the
// screen part lives) and shows its state. Each controller gets a small QML_ELEMENT subclass
// that names its provider and turns operations into Q_INVOKABLEs:
//
//   class DiscoveryControllerState : public ControllerState {
//       Q_OBJECT
//       QML_ELEMENT
//   public:
//       explicit DiscoveryControllerState(QObject *parent = nullptr)
//           : ControllerState(watchedController(discoveryControllerProvider), parent) {}
//       Q_INVOKABLE void scan() { launch([this] { return controller<DiscoveryController>().scan(); }); }
//   };
class ControllerState : public ViewModel {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)

public:
    ControllerState(WatchedController watched, QObject *parent = nullptr);

    bool loading() const;
    bool hasError() const;
    QString errorText() const;

signals:
    void stateChanged();

protected:
    void watch(ProviderContainer &container) override;

    // The watched controller; valid from watch() on.
    template <typename Controller>
    Controller &controller() const {
        return static_cast<Controller &>(*controller_);
    }

private:
    WatchedController watched_;
    std::shared_ptr<ActionController> controller_;
};

} // namespace tidewell
