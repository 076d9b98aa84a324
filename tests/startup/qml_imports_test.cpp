#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Modules that the window's QML does not import but Qt creates at run time: the file dialog that
// QtQuick.Dialogs shows where the platform has none of its own.
const QStringList kCreatedAtRunTime = {QStringLiteral("QtQuick.Dialogs.quickimpl")};
// The program's own module, compiled into it.
const QString kOwnModule = QStringLiteral("Tidewell");

QStringList linesOf(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split(u'\n');
}

// The modules a QML file imports by name; imports of folders ("import \".\"") are skipped.
QStringList importsOf(const QString &qmlFile) {
    static const QRegularExpression importLine(QStringLiteral(R"(^\s*import\s+([A-Za-z_][\w.]*))"));
    QStringList modules;
    for (const QString &line : linesOf(qmlFile)) {
        if (const QRegularExpressionMatch match = importLine.match(line); match.hasMatch()) {
            modules.append(match.captured(1));
        }
    }
    return modules;
}

std::optional<QString> moduleFolder(const QString &module, const QStringList &importPaths) {
    const QString relative = QString(module).replace(u'.', u'/');
    for (const QString &path : importPaths) {
        if (QFileInfo::exists(QDir(path).filePath(relative + QStringLiteral("/qmldir")))) {
            return QDir(path).filePath(relative);
        }
    }
    return std::nullopt;
}

// What loading a module brings in: the modules its qmldir depends on or imports (optional
// imports, such as the styles a user may choose, excepted) and those its QML types import.
QStringList neededBy(const QString &folder) {
    QStringList modules;
    for (const QString &line : linesOf(QDir(folder).filePath(QStringLiteral("qmldir")))) {
        const QStringList words = line.simplified().split(u' ', Qt::SkipEmptyParts);
        if (words.size() >= 2 && (words[0] == QStringLiteral("depends") || words[0] == QStringLiteral("import"))) {
            modules.append(words[1]);
        } else if (words.size() >= 3 && words.last().endsWith(QStringLiteral(".qml"))) {
            modules.append(importsOf(QDir(folder).filePath(words.last())));
        }
    }
    return modules;
}

// A module that Qt's own libraries register when they load, with no folder of its own (QtQuick).
bool builtIn(QQmlEngine &engine, const QString &module) {
    QQmlComponent component(&engine);
    component.setData(QStringLiteral("import %1\nimport QtQml\nQtObject {}").arg(module).toUtf8(), QUrl());
    return component.isReady();
}

QStringList windowImports() {
    QStringList modules;
    QDirIterator files(QStringLiteral(KS_SOURCE_DIR "/ks_tidewell_app"), {QStringLiteral("*.qml")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        modules.append(importsOf(files.next()));
    }
    modules.removeAll(kOwnModule);
    return modules;
}

// On a machine set up by the project's scripts, every module the window needs at run time is
// installed: a missing one (the file dialog's folder list, say) lets the window start and fails
// only when that part is first shown.
TEST(QmlImports, EveryModuleTheWindowAndTheDialogsItOpensNeedIsInstalled) {
    QQmlEngine engine;
    const QStringList importPaths = engine.importPathList();
    QStringList pending = windowImports() + kCreatedAtRunTime;
    ASSERT_TRUE(pending.contains(QStringLiteral("QtQuick.Controls.Material")));
    QSet<QString> seen;
    QStringList missing;
    while (!pending.isEmpty()) {
        const QString module = pending.takeLast();
        if (seen.contains(module)) {
            continue;
        }
        seen.insert(module);
        if (const std::optional<QString> folder = moduleFolder(module, importPaths)) {
            pending.append(neededBy(*folder));
        } else if (!builtIn(engine, module)) {
            missing.append(module);
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << "not installed: " << missing.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("Qt.labs.folderlistmodel")));
}

} // namespace
