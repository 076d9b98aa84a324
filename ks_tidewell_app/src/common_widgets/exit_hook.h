#pragma once

#include "ks_tidewell_app/src/common_widgets/bridge/view_model.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace tidewell {

class MicConnectionController;
class ProviderContainer;

// What runs when the user closes the window: a connect that runs is awaited first (the microphone's
// watchdog is off from its start). With a microphone connected, a running firmware
// transfer is stopped first (it leaves remote control mode, where the microphone would ignore
// its console), then the microphone is disconnected (its watchdog back on, its port closed), then
// the window closes. Runs once: a close asked for while it runs is refused, so two disconnects
// never race on one port. A failure on the way is logged and the window closes all the same.
class ExitHook : public ViewModel {
    Q_OBJECT
    QML_ELEMENT
    // True while the microphone is being released; the window says so.
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    static inline const QString kFailurePrefix = QStringLiteral("exitHook: releasing the microphone: ");

    explicit ExitHook(QObject *parent = nullptr) : ViewModel(parent) {}

    bool running() const { return running_; }

    // The window's closing handler: true when it may close now; false when it must wait (the
    // hook closes it again once the microphone is released).
    Q_INVOKABLE bool mayClose(QQuickWindow *window);

signals:
    void runningChanged();

protected:
    void watch(ProviderContainer &) override {}

private:
    bool connecting();
    static QCoro::Task<> connectEnded(std::shared_ptr<MicConnectionController> controller);
    static QCoro::Task<> releaseThenClose(ProviderContainer &holders, QPointer<ExitHook> self,
                                          QPointer<QQuickWindow> window);
    void setRunning(bool running);

    bool running_ = false;
    bool released_ = false;
};

} // namespace tidewell
