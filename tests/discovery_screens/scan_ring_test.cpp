#include "discovery_screen_fixture.h"

#include <QImage>

namespace {

using namespace std::chrono_literals;

// A store whose writes wait as long as another connection holds it, so a scan can be held
// before its sweep while the ring is already up.
class ScanRingTest : public DiscoveryScreenTest {
protected:
    void SetUp() override {
        DiscoveryScreenTest::SetUp();
        tidewell::ObjectBoxOptions options;
        options.documentsFolder = home_.filePath(QStringLiteral("Documents"));
        options.store.busyTimeout = 60s;
        tidewell::setObjectbox(testing_support::runUntilDone(tidewell::ObjectBox::create(options)));
        reopenWindow();
    }

    void TearDown() override {
        EXPECT_TRUE(waitFor([&] { return !find(QStringLiteral("homeScreen"))->property("busy").toBool(); }, 30s));
        DiscoveryScreenTest::TearDown();
    }

    // The ring's track at the top of its circle: the canvas's colour once it is painted.
    QColor ringTop() const {
        const QQuickItem *ring = findVisible(QStringLiteral("progressRing"));
        if (ring == nullptr) {
            return {};
        }
        const QPointF top = ring->mapToScene(QPointF(ring->width() / 2, 2));
        const QImage picture = window_->grabWindow();
        const qreal scale = picture.width() / qreal(window_->width());
        return picture.pixelColor((top * scale).toPoint());
    }
};

TEST_F(ScanRingTest, TheRingIsPaintedWhenItsFirstRecordSaysNothingIsDoneYet) {
    // Nothing answers there, so the sweep may end soon after the picture.
    useScannerWait(kShortWait);
    storeSchool(QStringLiteral("Silent"), 100, 199, true);
    const qint64 other = storeSchool(QStringLiteral("Other"), 40, 41);
    ASSERT_TRUE(waitFor([&] { return enabled(find(QStringLiteral("new_scan"))); }));
    {
        // A school edit waits on the lock, and the scan's reads queue behind it.
        const StoreLock lock(home_.filePath(QStringLiteral("Documents")));
        click(inRow(other, QStringLiteral("visibilityButton")));
        click(find(QStringLiteral("new_scan")));
        ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("discoveryStatusWidget")) != nullptr; }));
        const QColor blank = window_->color();
        container_.read(tidewell::deviceRepositoryProvider)->discoveryProgress().add(tidewell::DiscoveryProgress{100, 0, 0});
        ASSERT_TRUE(waitFor([&] { return findVisible(QStringLiteral("progressRing")) != nullptr; }));
        EXPECT_TRUE(waitFor([&] {
            const QColor shown = ringTop();
            return shown.isValid() && shown != blank && shown != QColor(Qt::white);
        })) << ringTop().name().toStdString();
    }
}

} // namespace
