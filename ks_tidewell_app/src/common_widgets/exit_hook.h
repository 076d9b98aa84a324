#pragma once

#include "ks_tidewell_app/src/common_widgets/bridge/view_model.h"

#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

namespace tidewell {

// What runs when the user closes the window: a connected microphone is disconnected first
// (its watchdog back on, its port closed), then the window closes. Runs once: a close asked for
// while it runs is refused, so two disconnects never race on one port.
class ExitHook : public ViewModel {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ExitHook(QObject *parent = nullptr) : ViewModel(parent) {}

    // The window's closing handler: true when it may close now; false when it must wait (the
    // hook closes it again once the microphone is released).
    Q_INVOKABLE bool mayClose(QQuickWindow *window);

protected:
    void watch(ProviderContainer &) override {}

private:
    void releaseMicrophoneThenClose(QQuickWindow *window);

    bool running_ = false;
    bool released_ = false;
};

} // namespace tidewell
