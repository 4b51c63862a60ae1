// The danmaku keep off the subtitle libVLC draws: the band's size for the picture in the
// view, and when the session hands it to the engine, on real libVLC with a subtitle file
// beside a generated clip.
#include <gtest/gtest.h>

#include <QFile>
#include <cmath>

#include "danmaku/render/DanmakuEngine.h"
#include "media/MediaPlayer.h"
#include "session/PlaybackSession.h"
#include "session/SessionFixture.h"
#include "session/SubtitleKeepOut.h"
#include "storage/Preferences.h"
#include "support/MediaFixtures.h"

using namespace tovalu::test;

TEST(SubtitleKeepOut, TheBandCoversTheSubtitleLinesAtTheBottomOfThePictureInTheView) {
    // Two lines of text a twentieth of the picture high, with their spacing and libVLC's
    // margin under them: 23 % of the picture from its bottom.
    struct Case {
        const char* what;
        QSizeF view;
        double canvasFactor;
        double aspect;
        int divisor;
        double band;
    };
    const Case cases[] = {
        {"the picture fills the view", {640, 360}, 1, 16.0 / 9, 20, 82.8},
        {"black bars above and below: the band starts at the picture's bottom",
         {640, 480},
         1,
         16.0 / 9,
         20,
         60 + 82.8},
        {"black bars at the sides", {800, 360}, 1, 4.0 / 3, 20, 82.8},
        {"the aspect not known yet: the picture fills the height", {640, 480}, 1, 0, 20, 110.4},
        {"a larger subtitle font", {640, 360}, 1, 16.0 / 9, 10, 165.6},
        {"the view leaves out the bottom 15 % already: the rest of the band",
         {640, 306},
         0.85,
         16.0 / 9,
         20,
         28.8},
        {"the bottom 15 % left out, the picture letterboxed", {640, 408}, 0.85, 16.0 / 9, 20, 70.8},
        {"a band taller than the view is the whole view", {640, 20}, 1, 0, 2, 20},
        {"no font size: none", {640, 360}, 1, 16.0 / 9, 0, 0},
        {"no view: none", {0, 0}, 1, 16.0 / 9, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(SubtitleKeepOut::bandHeight(c.view, c.canvasFactor, c.aspect, c.divisor), c.band, 1e-6);
    }
}

namespace {

class SubtitleKeepOutSessionTest : public SessionFixture {
protected:
    DanmakuEngine* engine() { return session->danmaku()->engine(); }
    double band() { return engine()->keepOutBand(); }
};

}  // namespace

TEST_F(SubtitleKeepOutSessionTest, TheBandHoldsWhileASubtitleIsShownAndTheSwitchIsOn) {
    // The bottom 15 % not left out, so that the band is all that keeps the subtitle free.
    Preferences::shared().subtitleSafeArea.set(false);
    engine()->setViewSize(QSizeF(640, 480));
    const FileRef clip = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("Show 01.mp4"));
    ASSERT_TRUE(
        QFile::copy(mediaPath(QStringLiteral("external.srt")), folder + QStringLiteral("/Show 01.srt")));
    serve({});
    EXPECT_DOUBLE_EQ(band(), 0);
    session->openFiles({clip});
    // The file beside the video is loaded and libVLC selects it: the band comes, sized for the
    // 4:3 clip filling the 640x480 view.
    ASSERT_TRUE(waitUntil([&] { return playing() && session->player()->isShowingSubtitle() && band() > 0; }));
    EXPECT_NEAR(band(), SubtitleKeepOut::bandHeight(QSizeF(640, 480), 1, 4.0 / 3, 20), 1e-6);
    EXPECT_DOUBLE_EQ(session->subtitleKeepOut()->band(), band());

    // A larger view gives a larger band.
    engine()->setViewSize(QSizeF(1280, 960));
    EXPECT_NEAR(band(), SubtitleKeepOut::bandHeight(QSizeF(1280, 960), 1, 4.0 / 3, 20), 1e-6);

    // The switch off clears it, on brings it back, whoever stores it.
    Preferences::shared().danmakuAvoidSubtitles.set(false);
    EXPECT_DOUBLE_EQ(band(), 0);
    Preferences::shared().danmakuAvoidSubtitles.set(true);
    EXPECT_GT(band(), 0);

    // The subtitle switched off, as the media panel does: the band goes with it.
    session->player()->setCurrentSubTitleFile(nullptr);
    session->player()->setCurrentSubtitleTrack(-1);
    ASSERT_TRUE(waitUntil([&] { return !session->player()->isShowingSubtitle() && band() == 0; }));
}

TEST_F(SubtitleKeepOutSessionTest, ASubtitleFilesCueTimesSetTheBandAndClearItBetweenLines) {
    Preferences::shared().subtitleSafeArea.set(false);
    engine()->setViewSize(QSizeF(640, 480));
    const FileRef clip = copyMedia(QStringLiteral("ten-seconds.mp4"), folder, QStringLiteral("Show 02.mp4"));
    // One line from 5 s to 6 s of the ten.
    QFile srt(folder + QStringLiteral("/Show 02.srt"));
    ASSERT_TRUE(srt.open(QIODevice::WriteOnly));
    srt.write("1\n00:00:05,000 --> 00:00:06,000\nONE LINE\n");
    srt.close();
    serve({});
    session->openFiles({clip});
    ASSERT_TRUE(waitUntil([&] { return playing() && session->player()->isShowingSubtitle(); }));
    // Once its cues are read, no line is near: no band.
    ASSERT_TRUE(waitUntil([&] { return band() == 0; }));
    EXPECT_LT(session->player()->time(), 4000);
    const double expected = SubtitleKeepOut::bandHeight(QSizeF(640, 480), 1, 4.0 / 3, 20);
    // From a moment before the line until its end.
    session->pause();
    session->seek(0.46);
    ASSERT_TRUE(waitUntil([&] { return std::abs(session->player()->time() - 4600) < 150; }));
    ASSERT_TRUE(waitUntil([&] { return std::abs(band() - expected) < 1e-6; }));
    session->seek(0.8);
    ASSERT_TRUE(waitUntil([&] { return std::abs(session->player()->time() - 8000) < 150; }))
        << session->player()->time();
    ASSERT_TRUE(waitUntil([&] { return band() == 0; })) << band() << " at " << session->player()->time();
}

TEST_F(SubtitleKeepOutSessionTest, AClipWithoutSubtitlesHasNoBand) {
    Preferences::shared().subtitleSafeArea.set(false);
    const FileRef clip = copyMedia(QStringLiteral("red-blue.mkv"), folder, QStringLiteral("plain.mkv"));
    serve({});
    session->openFiles({clip});
    ASSERT_TRUE(waitUntil([&] { return playing(); }));
    EXPECT_FALSE(session->player()->isShowingSubtitle());
    EXPECT_DOUBLE_EQ(band(), 0);
}
