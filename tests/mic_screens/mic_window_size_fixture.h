#pragma once

#include "mic_screen_fixture.h"

#include "ks_tidewell_app/src/features/mic_update/presentation/console_state.h"

#include <QQuickItem>
#include <QRectF>
#include <QSize>

#include <algorithm>

namespace mic_screens_test {

// The microphone tab in a window of a given size, with what a test needs to tell whether a part
// lies in the visible area of the view that scrolls it.
class MicWindowSizeTest : public MicScreenTest {
protected:
    void resizeTo(const QSize &size) {
        window_->resize(size);
        ASSERT_TRUE(waitFor([&] {
            const QQuickItem *tabBar = findVisible(QStringLiteral("homeTabBar"));
            return window_->size() == size && tabBar != nullptr && tabBar->width() == size.width();
        }));
    }

    static QRectF sceneRect(const QQuickItem *item) {
        return QRectF(item->mapToScene(QPointF(0, 0)), QSizeF(item->width(), item->height()));
    }
    static bool withinView(const QQuickItem *item, const QQuickItem *view) {
        return item != nullptr && view != nullptr && sceneRect(view).contains(sceneRect(item));
    }
    static bool scrolls(const QQuickItem *flickable) {
        return flickable->property("contentWidth").toDouble() > flickable->width() ||
               flickable->property("contentHeight").toDouble() > flickable->height();
    }
    static void scrollTo(QQuickItem *flickable, double x, double y) {
        flickable->setProperty("contentX", x);
        flickable->setProperty("contentY", y);
    }
    static void scrollToTheEnd(QQuickItem *flickable) {
        const double contentWidth = flickable->property("contentWidth").toDouble();
        const double contentHeight = flickable->property("contentHeight").toDouble();
        scrollTo(flickable, std::max(0.0, contentWidth - flickable->width()),
                 std::max(0.0, contentHeight - flickable->height()));
    }

    QQuickItem *panelView() const { return findVisible(QStringLiteral("micPanelScroller")); }
    QQuickItem *tableView() const { return findVisible(QStringLiteral("micTableScroller")); }

    // The parts a technician needs to use the console, each by its objectName.
    static QStringList consoleParts() {
        return {QStringLiteral("consoleWarningText"), QStringLiteral("consoleScroll"), QStringLiteral("consoleInput"),
                QStringLiteral("consoleSendButton")};
    }
    // The console parts that lie outside the panel's visible area, by objectName.
    QStringList consolePartsOutOfView() const {
        QStringList outside;
        for (const QString &part : consoleParts()) {
            if (!withinView(findVisible(part), panelView())) {
                outside.append(part);
            }
        }
        return outside;
    }

    void showConsole() {
        container_.read(tidewell::consoleStateProvider)->setState(true);
        ASSERT_TRUE(waitFor([this] { return shown(QStringLiteral("consoleSendButton")); }));
        // The panel's row takes the console in when the window next draws.
        waitForFrames(1);
    }

    // Leaves the tab and comes back, which builds the panel anew.
    void showTheTabAgain() {
        click(find(QStringLiteral("networkDevicesTabButton")));
        ASSERT_TRUE(waitFor([this] { return findVisible(QStringLiteral("micLoaderWidget")) == nullptr; }));
        showMicrophonesTab();
        ASSERT_TRUE(waitFor([this] { return panelShown() && shown(QStringLiteral("consoleSendButton")); }));
        waitForFrames(2);
    }
};

} // namespace mic_screens_test
