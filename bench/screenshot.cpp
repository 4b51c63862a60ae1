// What a screenshot costs while a 1920x1080 30 fps clip plays on a video surface: the time the
// GUI thread spends on the command, the time until the file is written, and whether playback
// goes on meanwhile. Reference: the same player in the same run over an equal stretch without
// screenshots. Also, for the version with danmaku, what taking the danmaku on screen costs the
// GUI thread, and drawing them anew at the video's size the worker. Usage: bench_screenshot [seconds per
// stretch]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchClip.h"
#include "danmaku/DanmakuManager.h"
#include "danmaku/render/DanmakuEngine.h"
#include "danmaku/render/ScrollDanmaku.h"
#include "files/LocalFile.h"
#include "media/MediaPlayer.h"
#include "session/ScreenshotTaker.h"
#include "storage/Preferences.h"
#include "ui/MediaView.h"

namespace {

const QStringList kTestArguments{QStringLiteral("--aout=dummy")};

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A stretch of playback: frames the surface painted and video seconds per wall second.
struct Stretch {
    double framesPerSecond = 0;
    double videoPerWall = 0;
    int shots = 0;
    std::vector<double> guiMs;
    std::vector<double> fileMs;
};

Stretch play(MediaPlayer& player, MediaView& view, ScreenshotTaker* taker, double seconds) {
    Stretch stretch;
    const quint64 painted = view.framesPainted();
    const qint64 videoStart = player.time();
    QElapsedTimer wall;
    wall.start();
    QElapsedTimer shot;
    bool waiting = false;
    QMetaObject::Connection done;
    if (taker) {
        done = QObject::connect(taker, &ScreenshotTaker::taken, [&] {
            stretch.fileMs.push_back(double(shot.nsecsElapsed()) / 1e6);
            ++stretch.shots;
            waiting = false;
        });
    }
    while (wall.elapsed() < qint64(seconds * 1000)) {
        if (taker && !waiting) {
            waiting = true;
            shot.start();
            QElapsedTimer gui;
            gui.start();
            taker->take(player.snapshotCallBack(), QStringLiteral("bench"), double(player.time()) / 1000);
            stretch.guiMs.push_back(double(gui.nsecsElapsed()) / 1e6);
        }
        QTest::qWait(5);
    }
    QObject::disconnect(done);
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    stretch.framesPerSecond = double(view.framesPainted() - painted) / elapsed;
    stretch.videoPerWall = double(player.time() - videoStart) / 1000 / elapsed;
    return stretch;
}

// The on-screen danmaku of a 1280x720 view drawn anew at 1920x1080, as the version with
// danmaku does on the GUI thread.
void danmakuCopy() {
    DanmakuEngine engine;
    engine.setViewSize(QSizeF(1280, 720));
    // Set first: a later time write clears what was sent.
    engine.setTime(4);
    const QFont font = DanmakuManager::danmakuFont(25);
    for (int i = 0; i < 120; ++i) {
        auto item = std::make_shared<ScrollDanmaku>(
            QStringLiteral("弹幕测试 %1 好耶").arg(i), QColor(255, 0, 255), font,
            int(BaseDanmaku::EffectStyle::stroke), int(ScrollDanmaku::Direction::rightToLeft));
        item->setTime(double(i % 40) / 10);
        engine.sendDanmaku(item);
    }
    QImage screen(1280, 720, QImage::Format_ARGB32_Premultiplied);
    engine.renderTo(screen, 4);
    const size_t shown = engine.frame(4).size();
    std::vector<double> guiMs;
    std::vector<double> workerMs;
    for (int round = 0; round < 20; ++round) {
        QElapsedTimer timer;
        timer.start();
        const std::vector<DanmakuEngine::ShownItem> items = engine.shownItems();
        guiMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.start();
        QImage copy(1920, 1080, QImage::Format_RGB32);
        copy.fill(Qt::black);
        QPainter painter(&copy);
        painter.scale(1.5, 1.5);
        DanmakuEngine::paintShown(painter, items, 1.0, 1.5);
        painter.end();
        workerMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf(
        "danmaku over the picture (%zu on screen, 1280x720 view, drawn anew at 1920x1080): median %.2f ms "
        "on the GUI thread to take them, %.1f ms on the worker to draw them\n",
        shown, median(guiMs), median(workerMs));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 3.0;
    const QString clip = bench::generatedClip();
    if (clip.isEmpty()) {
        std::fprintf(stderr, "no benchmark clip (ffmpeg missing?)\n");
        return 1;
    }
    QTemporaryDir shots;
    Preferences::shared().screenshotFolder.set(shots.path());
    MediaPlayer::setInstanceArguments(kTestArguments);
    MediaPlayer player;
    MediaView view(player.frameSink());
    view.resize(1280, 720);
    view.show();
    ScreenshotTaker taker(Preferences::shared());
    player.play(LocalFile::make(QUrl::fromLocalFile(clip)));
    if (!QTest::qWaitFor([&] { return player.isPlaying() && player.time() > 300; }, 20000)) {
        std::fprintf(stderr, "the clip does not play\n");
        return 1;
    }
    std::printf("1920x1080 30 fps H.264 on a 1280x720 surface, stretches of %.0f s\n", seconds);
    const Stretch before = play(player, view, nullptr, seconds);
    const Stretch during = play(player, view, &taker, seconds);
    std::printf("reference: %.1f frames painted a second, %.2f video seconds a second\n",
                before.framesPerSecond, before.videoPerWall);
    std::printf(
        "screenshots back to back: %d saved, GUI thread %.2f ms a command (median), file written after "
        "%.0f ms (median)\n",
        during.shots, median(during.guiMs), median(during.fileMs));
    std::printf(
        "meanwhile: %.1f frames painted a second (ratio %.2f), %.2f video seconds a second (ratio %.2f)\n",
        during.framesPerSecond, during.framesPerSecond / before.framesPerSecond, during.videoPerWall,
        during.videoPerWall / before.videoPerWall);
    danmakuCopy();
    return 0;
}
