#pragma once

#include <QDir>
#include <QProcessEnvironment>
#include <QString>

namespace testing_support {

// The real program's surroundings in a home folder of its own: its documents folder and its
// settings are there, and it draws offscreen.
inline QProcessEnvironment programEnvironment(const QString &home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home).filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

} // namespace testing_support
