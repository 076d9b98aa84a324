#include "ks_tidewell_app/src/common_widgets/window_placement.h"

#include <QQuickWindow>
#include <QScreen>

namespace tidewell {

namespace {

constexpr QSize kUsualWindowSize(1280, 800);
// Below this the panels would squeeze their fields; on a smaller screen they scroll instead.
constexpr QSize kSmallestWindowSize(1024, 768);
// The title bar and borders that a window manager adds around the window. They are unknown until
// the window shows, and a minimum that leaves no room for them stops a maximized window from
// fitting its area.
constexpr QSize kFrameRoom(16, 48);

bool fitsWithin(const QSize &size, const QSize &area) {
    return size.width() <= area.width() && size.height() <= area.height();
}

// Centred, so a window on a screen that does not start at 0,0 opens on that screen.
QRect centredWithin(const QSize &size, const QRect &area) {
    const QPoint offset((area.width() - size.width()) / 2, (area.height() - size.height()) / 2);
    return QRect(area.topLeft() + offset, size);
}

} // namespace

WindowPlacement placementWithin(const QRect &availableArea) {
    const QSize roomForWindow = availableArea.size() - kFrameRoom;
    WindowPlacement placement;
    placement.maximized = !fitsWithin(kUsualWindowSize, roomForWindow);
    placement.geometry = placement.maximized ? availableArea : centredWithin(kUsualWindowSize, availableArea);
    placement.minimumSize = kSmallestWindowSize.boundedTo(roomForWindow);
    return placement;
}

void showPlaced(QQuickWindow &window) {
    const WindowPlacement placement = placementWithin(window.screen()->availableGeometry());
    window.setMinimumSize(placement.minimumSize);
    window.setGeometry(placement.geometry);
    if (placement.maximized) {
        window.showMaximized();
    } else {
        window.show();
    }
}

} // namespace tidewell
