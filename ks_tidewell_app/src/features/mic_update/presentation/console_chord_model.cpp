/*
 * Watches key events on the scope item's window and sets the console flag when the configured
 * chord completes while focus is inside the scope. watch parses the chord from the settings and
 * forwards flag changes as consoleShownChanged. setScope follows the scope's window and moves the
 * event filter along with it. The filter tracks held non-modifier keys by keyboard place in
 * heldKeys_, clearing them on release, on focus loss and on a window change, and it swallows the
 * press that completes the chord.
 */
#include "ks_tidewell_app/src/features/mic_update/presentation/console_chord_model.h"

#include "ks_tidewell_app/src/features/mic_update/presentation/console_state.h"
#include "ks_tidewell_app/src/utils/app_settings.h"
#include "ks_tidewell_app/src/utils/loggers.h"
#include "ks_tidewell_app/src/utils/providers/provider_container.h"

#include <QQuickWindow>

namespace tidewell {

namespace {

// Other modifier flags, such as the keypad one, are masked off before comparing with the chord.
constexpr Qt::KeyboardModifiers kChordModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;

// The flag of a modifier key itself; none for any other key.
Qt::KeyboardModifiers modifierOfKey(int key) {
    switch (key) {
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return Qt::MetaModifier;
    default:
        return Qt::NoModifier;
    }
}

// The key's place on the keyboard: its native scan code, or, for an event without one (made by
// a program rather than a keyboard), its key code.
quint64 heldKeyOf(const QKeyEvent &event) {
    // The flag bit keeps scan codes apart from key codes, so a scan code and a key code with the
    // same number never count as the same key.
    constexpr quint64 kScanCodeFlag = quint64(1) << 32;
    return event.nativeScanCode() != 0 ? kScanCodeFlag | event.nativeScanCode() : quint64(quint32(event.key()));
}

} // namespace

void ConsoleChordModel::watch(ProviderContainer &container) {
    chord_ = ConsoleKeyChord::parse(AppSettings::consoleKeyChord(), presentationLogger());
    keep(container.listen(consoleStateProvider, [this] { emit consoleShownChanged(); }));
}

bool ConsoleChordModel::consoleShown() const { return container().read(consoleStateProvider)->state(); }

void ConsoleChordModel::setScope(QQuickItem *scope) {
    if (scope_ == scope) {
        return;
    }
    scope_ = scope;
    // The window is null when the item has none yet or the scope was cleared; watchWindow then
    // only removes the old filter.
    watchWindow(scope != nullptr ? scope->window() : nullptr);
    if (scope != nullptr) {
        // Follows the item when it moves to another window.
        connect(scope, &QQuickItem::windowChanged, this, &ConsoleChordModel::watchWindow);
    }
    emit scopeChanged();
}

void ConsoleChordModel::watchWindow(QQuickWindow *window) {
    if (window_ == window) {
        return;
    }
    if (window_) {
        window_->removeEventFilter(this);
    }
    // Releases in the old window are not seen here, so the held set starts empty.
    heldKeys_.clear();
    window_ = window;
    if (window_) {
        window_->installEventFilter(this);
    }
}

bool ConsoleChordModel::focusInside() const {
    const QQuickItem *focused = window_ ? window_->activeFocusItem() : nullptr;
    return scope_ && focused != nullptr && (focused == scope_ || scope_->isAncestorOf(focused));
}

bool ConsoleChordModel::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Auto-repeat presses are skipped, so holding the chord raises the console once; returning
        // true keeps the letter from reaching the focused item.
        if (!key->isAutoRepeat() && pressed(*key) && focusInside()) {
            raiseShowConsole();
            return true;
        }
        break;
    }
    case QEvent::KeyRelease: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!key->isAutoRepeat()) {
            // Removed by place, so a key whose release names another key still leaves the set.
            heldKeys_.remove(heldKeyOf(*key));
        }
        break;
    }
    case QEvent::FocusOut:
        // Releases while focus is elsewhere are not seen; clearing keeps such keys from staying
        // held.
        heldKeys_.clear();
        break;
    default:
        break;
    }
    return ViewModel::eventFilter(watched, event);
}

bool ConsoleChordModel::pressed(const QKeyEvent &event) {
    // A modifier key's own press may come without its flag; the key says which one it is.
    const Qt::KeyboardModifiers ownFlag = modifierOfKey(event.key());
    if (ownFlag == Qt::NoModifier) {
        // Example: chord ctrl+alt+super+K with Ctrl, Alt and Super held and K going down inserts
        // K, the flags match and K is the one held key, so the result is true; if J is still held,
        // the size is 2 and the result is false.
        heldKeys_.insert(heldKeyOf(event), event.key());
    }
    const Qt::KeyboardModifiers held = (event.modifiers() | ownFlag) & kChordModifiers;
    return held == chord_.modifiers && heldKeys_.size() == 1 && heldKeys_.begin().value() == chord_.letter;
}

void ConsoleChordModel::raiseShowConsole() {
    const auto state = container().read(consoleStateProvider);
    presentationLogger().config(QStringLiteral("Console shortcut pressed (enabled: ") +
                                (state->state() ? QStringLiteral("true") : QStringLiteral("false")) + u')');
    state->setState(true);
}

} // namespace tidewell
