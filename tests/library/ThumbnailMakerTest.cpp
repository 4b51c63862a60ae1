// Episode pictures from real clips: decoded once, kept on disk by the file's stamp, a broken
// file remembered instead of decoded again, at most a few at once and none while paused.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include "library/ThumbnailMaker.h"
#include "media/FrameGrabber.h"
#include "support/MediaFixtures.h"
#include "support/TestProfile.h"

using tovalu::test::mediaPath;
using tovalu::test::TestProfile;

namespace {

QUrl clip(const char* name) {
    return QUrl::fromLocalFile(mediaPath(QString::fromLatin1(name)));
}

bool isReddish(const QImage& image) {
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

}  // namespace

TEST(FrameGrabber, TakesAFrameAtAThirdScaledIntoTheBox) {
    // Red for two seconds, then blue: a third of four seconds is red, two thirds is blue.
    const std::optional<FrameGrabber::Picture> grabbed = FrameGrabber::grab(mediaPath("red-blue.mkv"));
    ASSERT_TRUE(grabbed);
    EXPECT_NEAR(grabbed->lengthSeconds, 4, 0.2);
    const QImage* third = &grabbed->image;
    EXPECT_TRUE(isReddish(*third));
    EXPECT_EQ(third->size(), QSize(240, 180));  // 4:3 inside 320×180
    FrameGrabber::Options late;
    late.at = 0.8;
    late.box = {64, 64};
    const std::optional<FrameGrabber::Picture> lateGrab = FrameGrabber::grab(mediaPath("red-blue.mkv"), late);
    ASSERT_TRUE(lateGrab);
    const QImage* end = &lateGrab->image;
    const QColor c = end->pixelColor(end->width() / 2, end->height() / 2);
    EXPECT_GT(c.blue(), 200);
    EXPECT_EQ(end->size(), QSize(64, 48));

    // What no decoder takes gives nothing, and so do a missing file and a folder.
    const QString dir = TestProfile::makeDir("grab");
    for (const QString& path : {mediaPath("not-media.mkv"), dir + "/missing.mkv", dir}) {
        EXPECT_FALSE(FrameGrabber::grab(path)) << path.toStdString();
    }
    // A file name that reads like another protocol stays a file name.
    QFile::copy(mediaPath("red-blue.mkv"), dir + "/http:x.mkv");
    EXPECT_TRUE(FrameGrabber::grab(dir + "/http:x.mkv"));
}

TEST(ThumbnailMaker, DecodesOnceKeepsThePictureOnDiskAndRemembersFailures) {
    const QString cache = TestProfile::makeDir("thumbs");
    const QUrl good = clip("red-blue.mkv");
    const QUrl broken = clip("not-media.mkv");
    {
        ThumbnailMaker maker(cache);
        QSignalSpy ready(&maker, &ThumbnailMaker::thumbnailReady);
        EXPECT_TRUE(maker.thumbnail(good, "1-1").isNull());
        EXPECT_TRUE(maker.thumbnail(broken, "2-2").isNull());
        EXPECT_EQ(maker.state(good, "1-1"), ThumbnailMaker::State::pending);
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 2, 20000);
        EXPECT_EQ(maker.decodeCount(), 2);
        EXPECT_TRUE(isReddish(maker.thumbnail(good, "1-1")));
        EXPECT_EQ(maker.state(broken, "2-2"), ThumbnailMaker::State::failed);
        // Asked again as it is drawn again: nothing more is decoded.
        EXPECT_TRUE(maker.thumbnail(broken, "2-2").isNull());
        EXPECT_EQ(maker.runningCount(), 0);
        EXPECT_TRUE(QFile::exists(cache + "/" + ThumbnailMaker::cacheKey(good, "1-1") + ".jpg"));
        EXPECT_TRUE(QFile::exists(cache + "/" + ThumbnailMaker::cacheKey(broken, "2-2") + ".failed"));
    }
    // The next start reads both from the cache; a file with a new stamp is decoded anew.
    ThumbnailMaker maker(cache);
    QSignalSpy ready(&maker, &ThumbnailMaker::thumbnailReady);
    maker.thumbnail(good, "1-1");
    maker.thumbnail(broken, "2-2");
    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 2, 20000);
    EXPECT_EQ(maker.decodeCount(), 0);
    EXPECT_TRUE(isReddish(maker.thumbnail(good, "1-1")));
    EXPECT_EQ(maker.state(broken, "2-2"), ThumbnailMaker::State::failed);
    maker.thumbnail(good, "1-2");
    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 3, 20000);
    EXPECT_EQ(maker.decodeCount(), 1);
}

TEST(ThumbnailMaker, RunsAFewAtOnceAndNothingWhilePaused) {
    const QString cache = TestProfile::makeDir("thumbs");
    const QString media = TestProfile::makeDir("media");
    QList<QUrl> files;
    for (int i = 0; i < 6; ++i) {
        const QString path = QStringLiteral("%1/ep%2.mkv").arg(media).arg(i);
        ASSERT_TRUE(QFile::copy(mediaPath("ten-seconds.mp4"), path));
        files.append(QUrl::fromLocalFile(path));
    }
    ThumbnailMaker maker(cache);
    maker.setPaused(true);
    QSignalSpy ready(&maker, &ThumbnailMaker::thumbnailReady);
    for (const QUrl& url : files) {
        maker.thumbnail(url, "s");
    }
    EXPECT_EQ(maker.runningCount(), 0);
    int most = 0;
    maker.setPaused(false);
    QTRY_VERIFY_WITH_TIMEOUT((most = std::max(most, maker.runningCount()), ready.count() == files.size()),
                             30000);
    EXPECT_LE(most, ThumbnailMaker::kMaxParallel);
    for (const QUrl& url : files) {
        EXPECT_EQ(maker.state(url, "s"), ThumbnailMaker::State::ready) << url.toString().toStdString();
    }
    // A file not there (an unplugged disk) fails like a broken one: a placeholder, once.
    const QUrl gone = QUrl::fromLocalFile(media + "/gone.mkv");
    maker.thumbnail(gone, "s");
    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), files.size() + 1, 20000);
    EXPECT_EQ(maker.state(gone, "s"), ThumbnailMaker::State::failed);
}
