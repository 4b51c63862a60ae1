#include <gtest/gtest.h>

#include <QFont>
#include <QPalette>
#include <QTest>
#include <QWidget>

#include "danmaku/render/DanmakuEngine.h"
#include "danmaku/render/FixedDanmaku.h"
#include "ui/DanmakuView.h"

namespace {

std::shared_ptr<FixedDanmaku> topItem(double time) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    auto item = std::make_shared<FixedDanmaku>(QStringLiteral("████"), QColor(255, 0, 0), font, 1,
                                               static_cast<int>(FixedDanmaku::Position::top), 3);
    item->setTime(time);
    return item;
}

TEST(DanmakuView, GivesTheEngineItsSizeAndPaintsOverWhatIsBehindIt) {
    qint64 nanos = 0;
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
    EXPECT_EQ(picture.pixelColor((rect.center() * dpr).toPoint()), QColor(255, 0, 0));
    EXPECT_EQ(picture.pixelColor(QPoint(10, 10) * dpr), QColor(0, 0, 255));   // view: transparent
    EXPECT_EQ(picture.pixelColor(QPoint(10, 150) * dpr), QColor(0, 0, 255));  // below the view
}

TEST(DanmakuView, OutlivesItsEngine) {
    auto* engine = new DanmakuEngine;
    DanmakuView view(engine);
    view.resize(100, 50);
    delete engine;
    EXPECT_FALSE(view.grab().isNull());
}

}  // namespace
