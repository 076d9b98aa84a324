#pragma once

#include <QCoro/QCoroTask>

// Awaits the benchmark, prints its failure if it has one, and ends the program's event loop
// with 0 or 1.
QCoro::Task<> exitWhenDone(QCoro::Task<> benchmark, const char *programName);
