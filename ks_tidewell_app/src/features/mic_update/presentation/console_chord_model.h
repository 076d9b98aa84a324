#pragma once

#include "ks_tidewell_app/src/common_widgets/bridge/view_model.h"
#include "ks_tidewell_app/src/features/mic_update/presentation/console_key_chord.h"

#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QtQml/qqmlregistration.h>

namespace tidewell {

// The console flag and the key chord that raises it. While the scope item or anything inside it
// has keyboard focus, a key going down such that exactly the chord's keys are held sets the
// flag: modifiers as flags (so either hand's key), and no other key held.
class ConsoleChordModel : public ViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool consoleShown READ consoleShown NOTIFY consoleShownChanged)
    Q_PROPERTY(QQuickItem *scope READ scope WRITE setScope NOTIFY scopeChanged)

public:
    explicit ConsoleChordModel(QObject *parent = nullptr) : ViewModel(parent) {}

    bool consoleShown() const;
    QQuickItem *scope() const { return scope_; }
    void setScope(QQuickItem *scope);

signals:
    void consoleShownChanged();
    void scopeChanged();

protected:
    void watch(ProviderContainer &container) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow(QQuickWindow *window);
    bool focusInside() const;
    // True when the press completed the chord.
    bool pressed(int key, Qt::KeyboardModifiers modifiers);
    void raiseShowConsole();

    ConsoleKeyChord chord_;
    QPointer<QQuickItem> scope_;
    QPointer<QQuickWindow> window_;
    QSet<int> heldKeys_;
};

} // namespace tidewell
