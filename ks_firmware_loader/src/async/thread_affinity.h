#pragma once

#include <QThread>
#include <QtGlobal>

namespace ks {

// Remembers the thread that made an object of the async core; in debug builds, a touch from
// any other thread fails an assertion instead of racing.
class ThreadAffinity {
public:
    void check() const {
        Q_ASSERT_X(QThread::currentThread() == owner_, "ks::ThreadAffinity",
                   "object of the async core used outside the thread that made it");
    }

private:
    QThread *owner_ = QThread::currentThread();
};

} // namespace ks
