#pragma once

#include <QCoro/QCoroTask>
#include <QQuickWindow>
#include <QTemporaryDir>

// Opens the local store and QSettings in a home of their own, as the screen tests have them.
QCoro::Task<> openStoreIn(const QTemporaryDir &home);

// Whatever the window still had to lay out or draw is done once a frame asked for now is drawn.
QCoro::Task<> nextFrame(QQuickWindow &window);
