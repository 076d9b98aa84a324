#pragma once

#include <QRect>
#include <QSize>

class QQuickWindow;

namespace tidewell {

// Where the window opens, and how far the user may shrink it, on a screen whose available area
// (the screen less its panels and docks) is given.
struct WindowPlacement {
    QRect geometry;
    QSize minimumSize;
    // The usual size does not fit, so the window opens maximized over the whole area: a window
    // manager then fits the window's frame into the area as well.
    bool maximized = false;
};

// The usual 1280 x 800, centred, where the area holds it with its frame; otherwise the whole area.
WindowPlacement placementWithin(const QRect &availableArea);

// Sizes and places a window that is not shown yet on its screen's available area, then shows it.
void showPlaced(QQuickWindow &window);

} // namespace tidewell
