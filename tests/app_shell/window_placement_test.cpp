/*
 * Checks placementWithin against a table of screens' available areas. Where the area is at least
 * 1296 × 848, the window opens at 1280 × 800, centred and not maximized. Anywhere smaller, it is
 * maximized over the whole area, with a minimum size shrunk to fit.
 */
#include "ks_tidewell_app/src/common_widgets/window_placement.h"

#include <gtest/gtest.h>

namespace {

// One screen's available area, with the geometry, minimum size and maximized flag expected for it.
struct PlacementCase {
    const char *screen;
    QRect availableArea;
    QRect geometry;
    QSize minimumSize;
    bool maximized;
};

TEST(WindowPlacement, OpensAtTheUsualSizeWhereItFitsWithItsFrameAndMaximizedOverTheAreaElsewhere) {
    // Worked from the rows: 1920 × 1080 centres the window at (1920 − 1280) / 2 = 320 and (1080 −
    // 800) / 2 = 140. The minimum 1024 × 768 shrinks to the area less 16 across and 48 down, so
    // 1366 × 768 gives 1024 × 720 and 800 × 600 gives 784 × 552.
    const PlacementCase cases[] = {
        {"desktop", QRect(0, 0, 1920, 1080), QRect(320, 140, 1280, 800), QSize(1024, 768), false},
        {"desktop with a top bar", QRect(0, 27, 1920, 1053), QRect(320, 153, 1280, 800), QSize(1024, 768), false},
        {"second screen to the right", QRect(1920, 0, 2560, 1440), QRect(2560, 320, 1280, 800), QSize(1024, 768),
         false},
        {"just room for the frame", QRect(0, 0, 1296, 848), QRect(8, 24, 1280, 800), QSize(1024, 768), false},
        {"the usual size without room for the frame", QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 800),
         QSize(1024, 752), true},
        {"laptop", QRect(0, 0, 1366, 768), QRect(0, 0, 1366, 768), QSize(1024, 720), true},
        {"laptop with a top bar", QRect(0, 27, 1366, 741), QRect(0, 27, 1366, 741), QSize(1024, 693), true},
        {"narrow and tall", QRect(0, 0, 1200, 1600), QRect(0, 0, 1200, 1600), QSize(1024, 768), true},
        {"projector", QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768), QSize(1008, 720), true},
        {"below the smallest window", QRect(0, 0, 800, 600), QRect(0, 0, 800, 600), QSize(784, 552), true},
        {"second screen below the smallest window", QRect(1366, 0, 800, 600), QRect(1366, 0, 800, 600),
         QSize(784, 552), true},
    };
    for (const PlacementCase &c : cases) {
        const tidewell::WindowPlacement placement = tidewell::placementWithin(c.availableArea);
        EXPECT_EQ(placement.geometry, c.geometry) << c.screen;
        EXPECT_EQ(placement.minimumSize, c.minimumSize) << c.screen;
        EXPECT_EQ(placement.maximized, c.maximized) << c.screen;
    }
}

} // namespace
