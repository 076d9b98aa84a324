#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QCoreApplication>

#include <spawn.h>
#include <sys/wait.h>

#include <vector>

namespace store_test {

// Runs one test of this binary in a child process, with extra environment variables that tell
// it what to do there; gives its exit status, -1 when it did not end normally. posix_spawn
// rather than QProcess: ThreadSanitizer follows a plain spawn, and loses track of the parent
// after QProcess's.
inline int runTestInChild(const QByteArray &test, const QByteArrayList &variables) {
    const QByteArray program = QCoreApplication::applicationFilePath().toLocal8Bit();
    QByteArray filter = "--gtest_filter=" + test;
    char *const arguments[] = {const_cast<char *>(program.constData()), filter.data(), nullptr};
    QByteArrayList environment = variables;
    for (char **variable = environ; *variable; ++variable) {
        environment.append(*variable);
    }
    std::vector<char *> environmentPointers;
    for (QByteArray &variable : environment) {
        environmentPointers.push_back(variable.data());
    }
    environmentPointers.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, program.constData(), nullptr, nullptr, arguments, environmentPointers.data()) != 0) {
        return -1;
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace store_test
