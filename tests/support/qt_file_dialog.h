#pragma once

#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace testing_support {

// Drives the open-file dialog that QtQuick.Dialogs shows where the platform has none of its own,
// as a user would: its buttons and its file list, in the window it opened over.
class QtFileDialog {
public:
    explicit QtFileDialog(QQuickWindow *window) : window_(window) {}

    // The application's dialog object ("openFileDialog"); null while none exists.
    QObject *request() const { return window_->findChild<QObject *>(QStringLiteral("openFileDialog")); }

    // Qt's own dialog, drawn in the window; null unless it is open.
    QObject *shownPopup() const {
        for (QObject *object : window_->findChildren<QObject *>()) {
            if (object->inherits("QQuickFileDialogImpl") && object->property("opened").toBool()) {
                return object;
            }
        }
        return nullptr;
    }

    QStringList nameFilters() const {
        const QObject *asked = request();
        return asked == nullptr ? QStringList() : asked->property("nameFilters").toStringList();
    }

    // A button of the dialog's footer by its text ("Open", "Cancel").
    QQuickItem *button(const QString &text) const {
        return firstShown(footer(), [&](const QQuickItem *item) {
            return item->inherits("QQuickAbstractButton") && item->property("text").toString() == text;
        });
    }

    void press(const QString &buttonText) const { clickOn(button(buttonText)); }

    void showFolder(const QString &folder) const {
        QObject *asked = request();
        ASSERT_NE(asked, nullptr);
        asked->setProperty("currentFolder", QUrl::fromLocalFile(folder));
    }

    // The row of the file list that shows that file; null while it is not listed.
    QQuickItem *entry(const QString &fileName) const {
        QObject *popup = shownPopup();
        if (popup == nullptr) {
            return nullptr;
        }
        return firstShown(popup->property("contentItem").value<QQuickItem *>(), [&](const QQuickItem *item) {
            return item->objectName().startsWith(QStringLiteral("fileDialogDelegate")) &&
                   item->property("fileName").toString() == fileName;
        });
    }

    void clickOn(QQuickItem *item) const {
        if (item == nullptr) {
            ADD_FAILURE() << "Nothing of the file dialog to click";
            return;
        }
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window_, Qt::LeftButton, {}, centre.toPoint());
    }

private:
    QQuickItem *footer() const {
        QObject *popup = shownPopup();
        return popup == nullptr ? nullptr : popup->property("footer").value<QQuickItem *>();
    }

    static QQuickItem *firstShown(QQuickItem *root, const std::function<bool(const QQuickItem *)> &wanted) {
        if (root == nullptr || !root->isVisible()) {
            return nullptr;
        }
        if (wanted(root)) {
            return root;
        }
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *found = firstShown(child, wanted)) {
                return found;
            }
        }
        return nullptr;
    }

    QQuickWindow *window_;
};

} // namespace testing_support
