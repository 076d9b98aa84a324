#pragma once

#include "ks_tidewell_app/src/common_widgets/bridge/view_model.h"
#include "ks_tidewell_app/src/features/mic_update/presentation/console_key_chord.h"

#include <QPointer>
#include <QQuickItem>
#include <QHash>
#include <QKeyEvent>
#include <QtQml/qqmlregistration.h>

namespace tidewell {

// The console flag and the key chord that raises it. While the scope item or anything inside it
// has keyboard focus, a key going down such that exactly the chord's keys are held sets the
// flag: modifiers as flags (so either hand's key), and no other key held. A key is known by its
// place on the keyboard, since its release may name another key than its press: Shift+2 let go
// of Shift first goes down as "@" and comes up as "2".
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
    bool pressed(const QKeyEvent &event);
    void raiseShowConsole();

    ConsoleKeyChord chord_;
    QPointer<QQuickItem> scope_;
    QPointer<QQuickWindow> window_;
    // Held keys other than modifiers, by their place on the keyboard (see heldKeyOf), with the
    // key each one gave when it went down.
    QHash<quint64, int> heldKeys_;
};

} // namespace tidewell
