#include <gtest/gtest.h>

#include <QBackingStore>
#include <QPalette>
#include <QSignalSpy>
#include <QWidget>

#include "../media/MediaTestSupport.h"
#include "media/ExternalSubtitle.h"
#include "media/MediaPlayer.h"
#include "media/VideoFrameSink.h"
#include "ui/MediaView.h"
#include "support/MediaFixtures.h"

using namespace tovalu::test;

namespace {

TEST(MediaViewFit, ThePictureKeepsItsAspectBetweenBlackBars) {
    struct Row {
        QRect bounds;
        double aspect;
        QRect expected;
    };
    const Row rows[] = {
        {QRect(0, 0, 320, 320), 4.0 / 3.0, QRect(0, 40, 320, 240)},    // bars above and below
        {QRect(0, 0, 400, 100), 4.0 / 3.0, QRect(133, 0, 133, 100)},   // bars left and right
        {QRect(0, 0, 1280, 720), 16.0 / 9.0, QRect(0, 0, 1280, 720)},  // exact fit
        {QRect(0, 0, 200, 100), 0.0, QRect(0, 0, 200, 100)},           // unknown aspect
    };
    for (const Row& row : rows) {
        EXPECT_EQ(MediaView::fitRect(row.bounds, row.aspect), row.expected);
    }
}

class MediaViewTest : public testing::Test {
protected:
    void SetUp() override {
        useTestInstance();
        player = std::make_unique<MediaPlayer>();
        surface = std::make_unique<MediaView>(player->frameSink());
    }

    std::unique_ptr<MediaPlayer> player;
    std::unique_ptr<MediaView> surface;
};

TEST_F(MediaViewTest, FramesReachTheSurfaceAtThePicturesOwnSize) {
    MediaView* view = surface.get();
    view->resize(320, 320);
    view->show();
    QSignalSpy painted(view, &MediaView::framePainted);

    player->play(mediaFile(QStringLiteral("red-blue.mkv")));
    // The clip is red for two seconds, then blue.
    ASSERT_TRUE(waitUntil([&] { return centreIs(view->grabFrame(), 255, 0, 0); }));
    const QImage frame = view->grabFrame();
    EXPECT_EQ(frame.size(), QSize(160, 120));  // not the decoder's padded 160x128
    // The bottom rows belong to the picture too, not to padding.
    EXPECT_TRUE(isColour(frame.pixel(80, 119), 255, 0, 0));

    // What the widget shows: the picture fitted between black bars.
    QImage screen;
    ASSERT_TRUE(waitUntil([&] {
        screen = view->grab().toImage();
        return painted.count() > 0 && centreIs(screen, 255, 0, 0);
    }));
    EXPECT_EQ(QColor(screen.pixel(160, 10)), QColor(Qt::black));   // bar above
    EXPECT_EQ(QColor(screen.pixel(160, 310)), QColor(Qt::black));  // bar below
    EXPECT_TRUE(isColour(screen.pixel(160, 45), 255, 0, 0));

    ASSERT_TRUE(waitUntil([&] { return centreIs(view->grabFrame(), 0, 0, 255); }));
    ASSERT_TRUE(waitUntil([&] { return centreIs(view->grab().toImage(), 0, 0, 255); }));
    EXPECT_GE(view->framesReceived(), view->framesPainted());
}

TEST_F(MediaViewTest, SubtitlesArriveBlendedIntoTheFrames) {
    MediaView* view = surface.get();
    view->resize(320, 240);
    view->show();
    player->play(mediaFile(QStringLiteral("red-blue.mkv")));
    ASSERT_TRUE(waitUntil([&] { return centreIs(view->grabFrame(), 255, 0, 0); }));

    auto hasWhiteText = [&] {
        const QImage frame = view->grabFrame();
        for (int y = frame.height() / 2; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x) {
                if (isColour(frame.pixel(x, y), 255, 255, 255)) return true;
            }
        }
        return false;
    };
    EXPECT_FALSE(hasWhiteText());
    player->setCurrentSubTitleFile(std::make_shared<ExternalSubtitle>(
        QStringLiteral("external.srt"), QUrl::fromLocalFile(mediaPath(QStringLiteral("external.srt")))));
    EXPECT_TRUE(waitUntil(hasWhiteText));
}

TEST_F(MediaViewTest, APausedPictureIsNotPaintedAgain) {
    MediaView* view = surface.get();
    view->resize(320, 240);
    view->show();
    QSignalSpy painted(view, &MediaView::framePainted);
    player->play(mediaFile(QStringLiteral("red-blue.mkv")));
    ASSERT_TRUE(painted.wait(10000));
    player->pause();
    ASSERT_TRUE(waitUntil([&] { return !player->isPlaying(); }));
    // libVLC shows its last picture again and again while paused; none of that reaches the GUI.
    const quint64 repeated = player->frameSink()->framesRepeated();
    ASSERT_TRUE(waitUntil([&] { return player->frameSink()->framesRepeated() >= repeated + 3; }));
    const quint64 received = view->framesReceived();
    const int paints = painted.count();
    ASSERT_TRUE(waitUntil([&] { return player->frameSink()->framesRepeated() >= repeated + 6; }));
    EXPECT_EQ(view->framesReceived(), received);
    EXPECT_EQ(painted.count(), paints);
}

TEST_F(MediaViewTest, FramesComeFittedToTheSurfaceAndAPausedPictureFollowsResizesAndSeeks) {
    const std::shared_ptr<VideoFrameSink> sink = player->frameSink();
    const auto newestIs = [&](QSize size, int red, int green, int blue) {
        return waitUntil([&] {
            const QImage frame = sink->takeNewestPicture().toImage();
            return frame.size() == size && centreIs(frame, red, green, blue);
        });
    };
    sink->setSurfaceSize(QSize(320, 320));
    player->play(mediaFile(QStringLiteral("red-blue.mkv")));
    EXPECT_TRUE(newestIs(QSize(160, 120), 255, 0, 0));  // shown larger: the screen scales it up
    sink->setSurfaceSize(QSize(100, 100));
    EXPECT_TRUE(newestIs(QSize(100, 75), 255, 0, 0));  // shown smaller: scaled down, bars left out
    player->pause();
    ASSERT_TRUE(waitUntil([&] { return !player->isPlaying(); }));

    // Paused, libVLC's redisplays are dropped unread; a new size is still honoured...
    sink->setSurfaceSize(QSize(200, 100));
    EXPECT_TRUE(newestIs(QSize(133, 100), 255, 0, 0));
    // ...and so is a seek into the blue part, without playing on.
    player->setPosition(0.75f);
    EXPECT_TRUE(newestIs(QSize(133, 100), 0, 0, 255));
    EXPECT_FALSE(player->isPlaying());
    // The picture at its own size, whatever the surface.
    EXPECT_EQ(sink->grabFrame().size(), QSize(160, 120));
}

// What the window's own image holds: where the surface converts its pictures to.
QImage windowImage(QWidget* window) {
    QBackingStore* store = window->backingStore();
    if (!store || !store->paintDevice() || store->paintDevice()->devType() != QInternal::Image) return {};
    return static_cast<QImage*>(store->paintDevice())->copy();
}

// A window of that size filled by a surface, with an opaque green widget at `covered` over the
// picture, which the surface's conversion must leave alone.
struct CoveredWindow {
    CoveredWindow(const std::shared_ptr<VideoFrameSink>& sink, QSize size, QRect covered) {
        window.resize(size);
        auto* view = new MediaView(sink, &window);
        view->setGeometry(window.rect());
        auto* cover = new QWidget(view);
        cover->setAutoFillBackground(true);
        QPalette palette = cover->palette();
        palette.setColor(QPalette::Window, QColor(0, 255, 0));
        cover->setPalette(palette);
        cover->setGeometry(covered);
        window.show();
    }
    // Whether the window's own image comes to show that colour there.
    bool shows(QPoint at, int red, int green, int blue) {
        return waitUntil([&] {
            const QImage image = windowImage(&window);
            return !image.isNull() && isColour(image.pixel(at), red, green, blue);
        });
    }
    QWidget window;
};

TEST_F(MediaViewTest, PicturesOfEitherDepthAreConvertedIntoTheWindowAroundWhatCoversThem) {
    for (const QString& clip : {QStringLiteral("red-blue.mkv"), QStringLiteral("red-blue-10.mkv")}) {
        SCOPED_TRACE(clip.toStdString());
        CoveredWindow window(player->frameSink(), QSize(200, 120), QRect(30, 10, 40, 30));
        player->play(mediaFile(clip));
        const auto windowShows = [&](QPoint at, int red, int green, int blue) {
            return window.shows(at, red, green, blue);
        };
        // 160x120 in 200x120: the picture at its own size between bars 20 wide.
        EXPECT_TRUE(windowShows(QPoint(100, 60), 255, 0, 0));
        EXPECT_TRUE(windowShows(QPoint(25, 5), 255, 0, 0));
        EXPECT_TRUE(windowShows(QPoint(50, 25), 0, 255, 0));
        EXPECT_TRUE(windowShows(QPoint(5, 60), 0, 0, 0));
        EXPECT_TRUE(windowShows(QPoint(100, 60), 0, 0, 255));
        EXPECT_TRUE(windowShows(QPoint(50, 25), 0, 255, 0));
        EXPECT_TRUE(isColour(player->frameSink()->grabFrame().pixel(80, 60), 0, 0, 255));
        player->stop();
    }
}

TEST_F(MediaViewTest, AStreamThatNamesItsColoursIsShownInThem) {
    // A BT.709 red taken as BT.601 would show as about 233, 0, 2.
    player->play(mediaFile(QStringLiteral("red-709.mkv")));
    QImage frame;
    ASSERT_TRUE(waitUntil([&] {
        frame = player->frameSink()->grabFrame();
        return centreIs(frame, 255, 0, 0);
    }));
    const QRgb centre = frame.pixel(frame.width() / 2, frame.height() / 2);
    EXPECT_GE(qRed(centre), 248);
    EXPECT_LE(qGreen(centre), 8);
    EXPECT_LE(qBlue(centre), 8);
}

TEST_F(MediaViewTest, TenBitPicturesAreScaledDownToTheSurface) {
    const std::shared_ptr<VideoFrameSink> sink = player->frameSink();
    sink->setSurfaceSize(QSize(100, 100));
    player->play(mediaFile(QStringLiteral("red-blue-10.mkv")));
    EXPECT_TRUE(waitUntil([&] {
        const QImage frame = sink->takeNewestPicture().toImage();
        return frame.size() == QSize(100, 75) && centreIs(frame, 255, 0, 0);
    }));
}

TEST_F(MediaViewTest, APictureShownLargerIsScaledUpIntoTheWindowAroundWhatCoversIt) {
    for (const QString& clip : {QStringLiteral("red-blue.mkv"), QStringLiteral("red-blue-10.mkv")}) {
        SCOPED_TRACE(clip.toStdString());
        // 160x120 shown at 400x300, filling the window.
        CoveredWindow window(player->frameSink(), QSize(400, 300), QRect(100, 100, 40, 30));
        player->play(mediaFile(clip));
        const auto windowShows = [&](QPoint at, int red, int green, int blue) {
            return window.shows(at, red, green, blue);
        };
        EXPECT_TRUE(windowShows(QPoint(200, 150), 255, 0, 0));
        EXPECT_TRUE(windowShows(QPoint(398, 298), 255, 0, 0));  // up to the window's far corner
        EXPECT_TRUE(windowShows(QPoint(120, 115), 0, 255, 0));
        EXPECT_TRUE(windowShows(QPoint(200, 150), 0, 0, 255));
        EXPECT_TRUE(windowShows(QPoint(120, 115), 0, 255, 0));
        player->stop();
    }
}

TEST_F(MediaViewTest, TheSurfaceAndTheEngineMayGoInEitherOrder) {
    // A window that owns the surface closes while the video plays.
    auto* window = new QWidget;
    auto* first = new MediaView(player->frameSink(), window);
    window->resize(200, 150);
    window->show();
    QSignalSpy painted(first, &MediaView::framePainted);
    player->play(mediaFile(QStringLiteral("red-blue.mkv")));
    ASSERT_TRUE(painted.wait(10000));
    delete window;
    // Decoding goes on into the engine's buffers, and a new surface picks them up.
    const quint64 received = surface->framesReceived();
    ASSERT_TRUE(waitUntil([&] { return surface->framesReceived() > received; }));

    // And the engine goes first while its surface stays in a window.
    QWidget other;
    MediaView* view = surface.release();
    view->setParent(&other);
    other.show();
    player.reset();
    view->update();
    EXPECT_FALSE(view->grab().isNull());
}

}  // namespace
