#pragma once

#include "ks_firmware_loader/src/async/exceptions.h"

#include <QCoro/QCoroTask>
#include <QString>

#include "run_until_done.h"

// The text form of the task's failure, or an empty text when it succeeds.
template <typename T>
QString failureText(QCoro::Task<T> task) {
    try {
        testing_support::runUntilDone(std::move(task));
        return {};
    } catch (const ks::Exception &failure) {
        return failure.toString();
    } catch (const ks::ProgrammingError &failure) {
        return failure.toString();
    }
}
