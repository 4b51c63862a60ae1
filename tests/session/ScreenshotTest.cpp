// Screenshots of a playing clip through the session: real libVLC on a generated clip of one
// colour, the files in the test profile's Pictures folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardPaths>

#include "media/MediaPlayer.h"
#include "media/VideoFrameSink.h"
#include "session/PlaybackSession.h"
#include "session/ScreenshotName.h"
#include "session/ScreenshotTaker.h"
#include "session/SessionFixture.h"
#include "storage/Preferences.h"
#include "support/MediaFixtures.h"
#include "support/TestProfile.h"

using namespace tovalu::test;

namespace {

bool near(QColor a, QColor b, int tolerance = 40) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

class ScreenshotTest : public SessionFixture {
protected:
    // The green clip, playing with its picture known.
    void playGreen(const QString& name = QStringLiteral("绿色.mkv")) {
        const FileRef clip = copyMedia(QStringLiteral("solid-green.mkv"), folder, name);
        session->playFile(clip);
        ASSERT_TRUE(waitUntil([&] { return playing() && session->position() > 0.3; }));
    }

    // Waits for the next screenshot and gives its path (empty when none came).
    QString nextShot(QSignalSpy& taken) {
        const qsizetype before = taken.size();
        if (!waitUntil([&] { return taken.size() > before; })) return {};
        return taken.last().first().toString();
    }

    QString defaultFolder() const {
        return QDir(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation))
            .filePath(QStringLiteral("Tovalu"));
    }
};

TEST_F(ScreenshotTest, APictureAtTheVideosOwnSizeAndColourWhilePlaybackGoesOn) {
    playGreen();
    QSignalSpy taken(session.get(), &PlaybackSession::screenshotTaken);
    QSignalSpy failed(session.get(), &PlaybackSession::failed);
    const double before = session->position();
    QElapsedTimer call;
    call.start();
    session->takeScreenshot();
    // The call only hands the work over: the GUI thread does not wait for the picture.
    const qint64 callMs = call.elapsed();
    const QString path = nextShot(taken);
    ASSERT_FALSE(path.isEmpty()) << (failed.isEmpty()
                                         ? ""
                                         : failed.first().first().value<Error>().description().toStdString());
    std::cout << "[ info ] takeScreenshot on the GUI thread: " << callMs << " ms, file after "
              << call.elapsed() << " ms\n";
    EXPECT_EQ(QFileInfo(path).absolutePath(), defaultFolder());
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(session->title() + QStringLiteral(" 00.00.0")))
        << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral(".png")));
    const QImage image(path);
    ASSERT_FALSE(image.isNull());
    // The clip's own 320x180, not the size of any surface.
    EXPECT_EQ(image.size(), QSize(320, 180));
    EXPECT_TRUE(near(image.pixelColor(160, 90), QColor(0, 255, 0)))
        << image.pixelColor(160, 90).name().toStdString();
    EXPECT_TRUE(near(image.pixelColor(5, 5), QColor(0, 255, 0)));
    // It went on playing meanwhile, and libVLC wrote nothing of its own into the picture (the
    // file's name, a thumbnail of the shot): the frames after it are as green as before.
    EXPECT_EQ(session->state(), PlayerStatus::playing);
    EXPECT_TRUE(waitUntil([&] { return session->position() > before + 0.2; }));
    // (A picture of one colour repeats itself, so the time says how far it went.)
    const double shotAt = session->position();
    ASSERT_TRUE(waitUntil([&] { return session->position() > shotAt + 0.4; }));
    const QImage after = session->player()->frameSink()->grabFrame();
    ASSERT_FALSE(after.isNull());
    int other = 0;
    for (int y = 0; y < after.height(); y += 2) {
        for (int x = 0; x < after.width(); x += 2)
            other += near(after.pixelColor(x, y), QColor(0, 255, 0)) ? 0 : 1;
    }
    EXPECT_EQ(other, 0);
    EXPECT_TRUE(failed.isEmpty());
}

TEST_F(ScreenshotTest, AnOverlayIsDrawnAtThePicturesSizeAndNoFileIsOverwritten) {
    playGreen();
    session->pause();
    ASSERT_TRUE(waitUntil([&] { return session->state() == PlayerStatus::paused; }));
    QSignalSpy taken(session.get(), &PlaybackSession::screenshotTaken);
    // Drawn on the worker over the picture, at its size.
    QSize drawnOver;
    session->takeScreenshot([&drawnOver](QPainter& painter, const QSize& size) {
        drawnOver = size;
        painter.fillRect(QRect(0, 0, 100, 30), QColor(255, 0, 255));
    });
    const QString first = nextShot(taken);
    ASSERT_FALSE(first.isEmpty()) << "no screenshot while paused";
    const QImage image(first);
    EXPECT_EQ(image.size(), QSize(320, 180));
    EXPECT_EQ(drawnOver, QSize(320, 180));
    EXPECT_TRUE(near(image.pixelColor(50, 15), QColor(255, 0, 255)))
        << image.pixelColor(50, 15).name().toStdString();
    EXPECT_TRUE(near(image.pixelColor(200, 120), QColor(0, 255, 0)));

    // The same second again: a file of its own beside the first, which stays as it was.
    const QByteArray firstBytes = [&] {
        QFile file(first);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    session->takeScreenshot();
    const QString second = nextShot(taken);
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(second, first);
    EXPECT_TRUE(second.endsWith(QStringLiteral(" (2).png"))) << second.toStdString();
    QFile again(first);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), firstBytes);
    EXPECT_TRUE(near(QImage(second).pixelColor(50, 15), QColor(0, 255, 0)));
}

TEST_F(ScreenshotTest, AnUnusableFolderIsSaidAndPlaybackGoesOn) {
    playGreen();
    // Where a file stands in the way, no folder can be made, whoever runs the test.
    const QString blocker = QDir(folder).filePath(QStringLiteral("not-a-folder"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(Preferences::shared().screenshotFolder.set(blocker + QStringLiteral("/shots")));
    QSignalSpy taken(session.get(), &PlaybackSession::screenshotTaken);
    QSignalSpy failed(session.get(), &PlaybackSession::failed);
    session->takeScreenshot();
    ASSERT_TRUE(waitUntil([&] { return !failed.isEmpty(); }));
    const Error error = failed.first().first().value<Error>();
    EXPECT_TRUE(error.is(QStringLiteral("ScreenshotError"), ScreenshotTaker::folderUnusable));
    EXPECT_TRUE(error.description().contains(blocker)) << error.description().toStdString();
    EXPECT_TRUE(taken.isEmpty());
    const double at = session->position();
    EXPECT_TRUE(waitUntil([&] { return session->position() > at + 0.2; }));
    EXPECT_EQ(session->state(), PlayerStatus::playing);

    // A folder that takes no file, whoever runs the test: said with the folder, nothing left.
    ASSERT_TRUE(Preferences::shared().screenshotFolder.set(QStringLiteral("/proc")));
    session->takeScreenshot();
    ASSERT_TRUE(waitUntil([&] { return failed.size() == 2; }));
    const Error refused = failed.last().first().value<Error>();
    EXPECT_TRUE(refused.is(QStringLiteral("ScreenshotError"), ScreenshotTaker::writeFailed));
    EXPECT_TRUE(refused.description().contains(QStringLiteral("/proc")))
        << refused.description().toStdString();
    EXPECT_EQ(session->state(), PlayerStatus::playing);

    // A folder of the user's choosing, made when missing.
    const QString chosen = QDir(folder).filePath(QStringLiteral("截图/新的"));
    ASSERT_TRUE(Preferences::shared().screenshotFolder.set(chosen));
    session->takeScreenshot();
    const QString path = nextShot(taken);
    EXPECT_EQ(QFileInfo(path).absolutePath(), chosen);
}

TEST_F(ScreenshotTest, NothingPlayingIsSaidAsAnError) {
    QSignalSpy failed(session.get(), &PlaybackSession::failed);
    session->takeScreenshot();
    ASSERT_TRUE(waitUntil([&] { return !failed.isEmpty(); }));
    EXPECT_TRUE(failed.first().first().value<Error>().is(QStringLiteral("ScreenshotError"),
                                                         ScreenshotTaker::noPicture));
    EXPECT_FALSE(QDir(defaultFolder()).exists() && !QDir(defaultFolder()).isEmpty());
}

TEST(ScreenshotName, AnyTitleMakesOneSafeFileName) {
    struct Case {
        QString title;
        QString expected;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("进击的巨人 第1话"), QStringLiteral("进击的巨人 第1话")},
        // Separators of any system, and what FAT and SMB shares refuse.
        {QStringLiteral("Fate/stay night"), QStringLiteral("Fate_stay night")},
        {QStringLiteral("a\\b:c*d?e\"f<g>h|i"), QStringLiteral("a_b_c_d_e_f_g_h_i")},
        // Nothing that climbs out of the folder or hides the file.
        {QStringLiteral("../../etc/passwd"), QStringLiteral("_.._etc_passwd")},
        {QStringLiteral(".."), QStringLiteral("Tovalu")},
        {QStringLiteral(".hidden"), QStringLiteral("hidden")},
        // Controls and invisible formatting go; a right-to-left override would disguise the
        // extension.
        {QStringLiteral("line\nbreak\ttab"), QStringLiteral("line break tab")},
        {QString::fromUtf8("evil\u202Egnp.exe"), QStringLiteral("evilgnp.exe")},
        {QString(QChar(0)) + QStringLiteral("nul"), QStringLiteral("nul")},
        {QStringLiteral("  spaced   out  "), QStringLiteral("spaced out")},
        {QStringLiteral("trailing dots..."), QStringLiteral("trailing dots")},
        {QString(), QStringLiteral("Tovalu")},
        {QStringLiteral("///"), QStringLiteral("___")},
        // Characters beyond the basic plane are kept whole.
        {QString::fromUtf8("🎬 Ep 1"), QString::fromUtf8("🎬 Ep 1")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScreenshotName::safeTitle(c.title), c.expected) << c.title.toStdString();
    }
    // A long title is cut within the bytes a file name may have, on a character boundary.
    const QString longTitle = QString(300, QChar(0x8bdd)) + QString::fromUtf8("🎬");
    const QString cut = ScreenshotName::safeTitle(longTitle);
    EXPECT_LE(cut.toUtf8().size(), ScreenshotName::kMostTitleBytes);
    EXPECT_GT(cut.toUtf8().size(), ScreenshotName::kMostTitleBytes - 4);
    EXPECT_FALSE(cut.back().isHighSurrogate());
    const QString emojis = ScreenshotName::safeTitle(QString::fromUtf8("🎬").repeated(100));
    EXPECT_FALSE(emojis.back().isHighSurrogate());
    EXPECT_EQ(emojis.size() % 2, 0);
    EXPECT_LE(ScreenshotName::fileName(ScreenshotName::baseName(longTitle, 1e9), 999).toUtf8().size(), 255);

    EXPECT_EQ(ScreenshotName::timeText(0), QStringLiteral("00.00.00"));
    EXPECT_EQ(ScreenshotName::timeText(3723.9), QStringLiteral("01.02.03"));
    EXPECT_EQ(ScreenshotName::timeText(-1), QStringLiteral("00.00.00"));
    EXPECT_EQ(ScreenshotName::timeText(std::nan("")), QStringLiteral("00.00.00"));
    EXPECT_EQ(ScreenshotName::fileName(QStringLiteral("A 00.00.01"), 1), QStringLiteral("A 00.00.01.png"));
    EXPECT_EQ(ScreenshotName::fileName(QStringLiteral("A 00.00.01"), 3),
              QStringLiteral("A 00.00.01 (3).png"));
}

}  // namespace
