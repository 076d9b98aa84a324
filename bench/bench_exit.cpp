/*
 * Awaits the benchmark and turns its outcome into the event loop's exit code: a thrown
 * std::exception is printed after the program name and gives 1, otherwise 0.
 */
#include "bench_exit.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

QCoro::Task<> exitWhenDone(QCoro::Task<> benchmark, const char *programName) {
    try {
        co_await std::move(benchmark);
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "%s: %s\n", programName, failure.what());
        QCoreApplication::exit(1);
        co_return;
    }
    QCoreApplication::exit(0);
}
