#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>

namespace ks {

// co_await yieldToEventLoop{} lets the caller of a starting coroutine get control back before
// the coroutine goes on, as it would at any real wait.
struct yieldToEventLoop {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};

} // namespace ks
