/*
 * Checks where danmaku get painted: by the DanmakuView itself, or by a MediaView that has taken
 * the view as its overlay. Each drawing test puts one red item into an engine, grabs the widgets
 * and samples the pixel where the engine's frame places that item. The view passes its size to the
 * engine, whose item rectangles are in the view's coordinates, so they need shifting when the
 * surface does the drawing. The last test deletes the engine before its view.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QPalette>
#include <QTest>
#include <QWidget>

#include "danmaku/render/DanmakuEngine.h"
#include "danmaku/render/FixedDanmaku.h"
#include "media/VideoFrameSink.h"
#include "ui/DanmakuView.h"
#include "ui/MediaView.h"

namespace {

std::shared_ptr<FixedDanmaku> topItem(double time) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    // Full block characters fill their cells, so the centre of the item is solid red and can be
    // sampled.
    auto item = std::make_shared<FixedDanmaku>(QStringLiteral("████"), QColor(255, 0, 0), font, 1,
                                               static_cast<int>(FixedDanmaku::Position::top), 3);
    item->setTime(time);
    return item;
}

TEST(DanmakuView, GivesTheEngineItsSizeAndPaintsOverWhatIsBehindIt) {
    qint64 nanos = 0;
    // The clock reads nanos, which stays 0, so time stands still between the grab and the later
    // frame() call and both see the same layout.
    DanmakuEngine engine{[&nanos] { return nanos; }};
    QWidget canvas;
    canvas.resize(400, 200);
    canvas.setAutoFillBackground(true);
    QPalette palette = canvas.palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 255));
    canvas.setPalette(palette);
    auto* view = new DanmakuView(&engine, &canvas);
    view->setGeometry(0, 0, 400, 100);
    canvas.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    EXPECT_EQ(engine.viewSize(), QSizeF(400, 100));
    EXPECT_TRUE(view->testAttribute(Qt::WA_TransparentForMouseEvents));

    engine.setTime(1);
    engine.sendDanmaku(topItem(1));
    const QImage picture = canvas.grab().toImage();
    const auto frame = engine.frame(engine.time());
    ASSERT_EQ(frame.size(), 1u);
    const QRectF rect = frame[0].rect;
    const qreal dpr = picture.devicePixelRatio();
    // Item rectangles are in logical units while the grabbed image is in device pixels, hence the
    // scaling.
    EXPECT_EQ(picture.pixelColor((rect.center() * dpr).toPoint()), QColor(255, 0, 0));
    EXPECT_EQ(picture.pixelColor(QPoint(10, 10) * dpr), QColor(0, 0, 255));   // view: transparent
    EXPECT_EQ(picture.pixelColor(QPoint(10, 150) * dpr), QColor(0, 0, 255));  // below the view
}

TEST(DanmakuView, OverAVideoSurfaceTheSurfaceDrawsItInTheSamePaint) {
    qint64 nanos = 0;
    DanmakuEngine engine{[&nanos] { return nanos; }};
    // As in the player: the surface and, beside it in the same container, a canvas holding
    // the danmaku's view somewhere over the picture.
    QWidget container;
    container.resize(400, 200);
    auto* surface = new MediaView(std::make_shared<VideoFrameSink>(), &container);
    surface->setGeometry(container.rect());
    auto* canvas = new QWidget(&container);
    canvas->setGeometry(0, 40, 400, 160);
    auto* view = new DanmakuView(&engine, canvas);
    view->setGeometry(0, 10, 400, 100);
    surface->setOverlay(view);
    // While the surface has the view as its overlay, the view must leave the painting to it.
    EXPECT_FALSE(view->paintsItself());
    container.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&container));

    engine.setTime(1);
    engine.sendDanmaku(topItem(1));
    const auto inSurface = [&](const QImage& picture) {
        const auto frame = engine.frame(engine.time());
        EXPECT_EQ(frame.size(), 1u);
        // The view lies 40 + 10 = 50 below the top of the surface, through its canvas and its own
        // offset. The empty case avoids indexing an empty frame, since a lambda that returns a
        // value cannot use ASSERT.
        const QPointF centre = frame.empty() ? QPointF() : frame[0].rect.center() + QPointF(0, 50);
        return picture.pixelColor((centre * picture.devicePixelRatio()).toPoint());
    };
    EXPECT_EQ(inSurface(surface->grab().toImage()), QColor(255, 0, 0));
    // The view itself draws nothing: the danmaku are not painted twice.
    const QImage alone = view->grab().toImage();
    const QPointF centre = engine.frame(engine.time()).front().rect.center();
    EXPECT_NE(alone.pixelColor((centre * alone.devicePixelRatio()).toPoint()), QColor(255, 0, 0));

    // Hidden with its canvas, the danmaku leave the picture.
    canvas->hide();
    // Only the canvas was hidden, so the surface has to respect a hidden ancestor of the view. No
    // video was delivered, which leaves plain black.
    EXPECT_EQ(inSurface(surface->grab().toImage()), QColor(Qt::black));

    // Taken off the surface, the view paints itself again.
    surface->setOverlay(nullptr);
    EXPECT_TRUE(view->paintsItself());
}

TEST(DanmakuView, OutlivesItsEngine) {
    auto* engine = new DanmakuEngine;
    DanmakuView view(engine);
    view.resize(100, 50);
    delete engine;
    // grab() paints the view on the spot, so painting has to cope with the engine being gone.
    EXPECT_FALSE(view.grab().isNull());
}

}  // namespace
