#pragma once

#include "ks_firmware_loader/src/async/subscription.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlParserStatus>

#include <functional>
#include <vector>

namespace tidewell {

class ProviderContainer;

// The base of the C++ objects that QML creates to watch state holders. When QML begins the
// object, watch() subscribes to every holder the screen part needs; the subscriptions end with
// the object, so holders released when unwatched are released with the part that showed them.
//
//   class DeviceCountModel : public ViewModel {
//       Q_OBJECT
//       QML_ELEMENT
//       Q_PROPERTY(int count READ count NOTIFY countChanged)
//       void watch(ProviderContainer &container) override {
//           keep(container.listen(deviceListProvider, [this] { emit countChanged(); }));
//       }
//   };
class ViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)

public:
    explicit ViewModel(QObject *parent = nullptr);

    void classBegin() final;
    void componentComplete() override {}

protected:
    // Called once from classBegin() with the engine's holders.
    virtual void watch(ProviderContainer &container) = 0;
    // Keeps a subscription for the object's lifetime.
    void keep(ks::Subscription subscription);
    // The engine's holders; valid from watch() on. Fails with StateError before, or when the
    // engine has no ProviderScope.
    ProviderContainer &container() const;

    // Starts an operation nobody awaits (a Q_INVOKABLE's work): a failure, also one while
    // starting, is logged at SEVERE on "presentation" and never reaches QML or the event loop.
    //   Q_INVOKABLE void scan() { launch([this] { return controller<DiscoveryController>().scan(); }); }
    void launch(std::function<QCoro::Task<>()> start) const;

private:
    QString cppClassName() const;

    ProviderContainer *container_ = nullptr;
    std::vector<ks::Subscription> subscriptions_;
};

} // namespace tidewell
