#pragma once

#include "ks_firmware_loader/src/async/error_text.h"

#include <QCoro/QCoroTask>
#include <QString>

#include "run_until_done.h"

// The text form of the task's failure, or "" when it succeeds.
template <typename T>
QString failureText(QCoro::Task<T> task) {
    try {
        testing_support::runUntilDone(std::move(task));
    } catch (...) {
        return ks::errorText(std::current_exception());
    }
    return QString();
}
