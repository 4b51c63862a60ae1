#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QObject>
#include <QStringList>
#include <QTest>

#include "player/ui/DanmakuDensityView.h"
#include "player/ui/PlayerSlider.h"
#include "player/ui/PlayerUIBottomView.h"
#include "player/ui/PlayerUITopView.h"
#include "player/ui/PlayerUIView.h"
#include "player/ui/TimeTipsView.h"
#include "ui/Button.h"
#include "ui/TextField.h"

// Stands in for the player controller: records every call and answers from fixed values.
class FakeController : public QObject, public PlayerUIViewDelegate, public PlayerUIViewDataSource {
public:
    QStringList calls;
    QList<double> progresses;
    QList<Button*> buttons;
    double currentTime = 0;
    double totalTime = 0;
    double progress = 0;

    void playerUIViewDidTouchPlayButton(PlayerUIView* view) override {
        calls << QStringLiteral("play:%1").arg(view->isPlay());
    }
    void playerUIViewDidTouchNextButton(PlayerUIView*) override { calls << QStringLiteral("next"); }
    void playerUIViewDidTouchMediaButton(PlayerUIView*, Button* button) override {
        calls << QStringLiteral("media");
        buttons << button;
    }
    void playerUIViewDidTouchDanmakuButton(PlayerUIView*, Button* button) override {
        calls << QStringLiteral("danmaku");
        buttons << button;
    }
    void playerUIViewDidTouchPlayerList(PlayerUIView*, Button* button) override {
        calls << QStringLiteral("list");
        buttons << button;
    }
    void playerUIViewDidTouchOpenButton(PlayerUIView*) override { calls << QStringLiteral("open"); }
    void playerUIViewDidChangeProgress(PlayerUIView*, double p) override {
        calls << QStringLiteral("progress");
        progresses << p;
    }
    void playerUIViewDidDoubleClick(PlayerUIView*) override { calls << QStringLiteral("double"); }
    void dismissPresentedPanels() override { calls << QStringLiteral("dismiss"); }

    double playerUIViewCurrentTime(PlayerUIView*) override { return currentTime; }
    double playerUIViewTotalTime(PlayerUIView*) override { return totalTime; }
    double playerUIViewProgress(PlayerUIView*) override { return progress; }
};

// An 800 × 600 window filled by the overlay with an item loaded, shown on the offscreen
// platform, with short timings so that hiding can be awaited quickly.
class OverlayTest : public testing::Test {
protected:
    void SetUp() override {
        window.resize(800, 600);
        overlay = new PlayerUIView(&window);
        overlay->setGeometry(window.rect());
        overlay->setDelegate(controller.get());
        overlay->setDataSource(controller.get());
        overlay->setControlAnimationDuration(20);
        // Something is loaded: the bar holds every control (the empty overlay has its own test).
        overlay->setShowOpenButton(false);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Pointer movement without buttons goes through the platform's cursor, which only
        // reports a change of place: start every test from the same spot on the picture.
        QCursor::setPos(window.mapToGlobal(QPoint(400, 200)));
        QApplication::processEvents();
    }

    PlayerSlider* slider() const { return overlay->progressSlider(); }
    // A point of the slider at x, in its own coordinates.
    QPoint sliderPoint(int x) const { return {x, slider()->height() / 2}; }

    std::unique_ptr<FakeController> controller = std::make_unique<FakeController>();
    QWidget window;
    PlayerUIView* overlay = nullptr;
};
