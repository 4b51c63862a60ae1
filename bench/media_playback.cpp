// CPU time of playing ten seconds of a 1920x1080 30 fps clip through the engine and its
// video surface, against libVLC decoding the same clip into its own dummy video output, in
// the same run. Usage: bench_media_playback [rounds] [surface width] [surface height] [clip]
// (another clip, such as one of bench/players's 10-bit ones, in place of the generated one)
#include <sys/resource.h>
#include <vlc/vlc.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <vector>

#include "BenchClip.h"
#include "files/LocalFile.h"
#include "media/MediaPlayer.h"
#include "ui/MediaView.h"

namespace {

// No sound card; and every frame decoded and shown however busy the machine is, so that
// both sides do the same work (late frames are otherwise dropped).
const QStringList kTestArguments{QStringLiteral("--aout=dummy"), QStringLiteral("--no-drop-late-frames"),
                                 QStringLiteral("--no-skip-frames")};

// User plus system time of the whole process, so the work of libVLC's own threads counts as well
// as this thread's. The value runs from process start, so callers subtract two readings.
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Times are in seconds. reference() leaves both frame counts at 0, as only the engine's surface
// counts frames.
struct Figures {
    double cpu = 0;
    double wall = 0;
    quint64 framesDecoded = 0;
    quint64 framesPainted = 0;
};

// libVLC alone: decode into its dummy video output, the same options otherwise.
Figures reference(const QString& clip) {
    QStringList arguments{QStringLiteral("--no-video-title-show"), QStringLiteral("--quiet"),
                          QStringLiteral("--avcodec-hw=none"), QStringLiteral("--freetype-rel-fontsize=20"),
                          QStringLiteral("--vout=dummy")};
    arguments += kTestArguments;
    // storage owns the bytes argv points into, so it has to live until libvlc_new has returned.
    std::vector<QByteArray> storage;
    std::vector<const char*> argv;
    for (const QString& argument : arguments) storage.push_back(argument.toUtf8());
    for (const QByteArray& bytes : storage) argv.push_back(bytes.constData());
    libvlc_instance_t* instance = libvlc_new(int(argv.size()), argv.data());
    libvlc_media_t* media = libvlc_media_new_path(instance, QFile::encodeName(clip).constData());
    libvlc_media_player_t* player = libvlc_media_player_new_from_media(media);

    // Shared by this thread and the libVLC thread that reports the end; the mutex guards the flag.
    struct Ended {
        std::mutex mutex;
        std::condition_variable done;
        bool ended = false;
    } ended;
    // No captures, so that it converts to the plain function pointer libVLC takes; its state comes
    // in through data.
    auto onEnd = [](const libvlc_event_t*, void* data) {
        auto* e = static_cast<Ended*>(data);
        std::lock_guard guard(e->mutex);
        e->ended = true;
        e->done.notify_all();
    };
    libvlc_event_manager_t* events = libvlc_media_player_event_manager(player);
    libvlc_event_attach(events, libvlc_MediaPlayerEndReached, onEnd, &ended);

    QElapsedTimer wall;
    wall.start();
    // Read just before play, so that making the instance and opening the media stay out of the
    // figures.
    const double start = processCpuSeconds();
    libvlc_media_player_play(player);
    {
        std::unique_lock lock(ended.mutex);
        // The predicate covers an end reported before the wait begins, and spurious wake-ups.
        // After 30 s the wait gives up and the figures cover what was played until then.
        ended.done.wait_for(lock, std::chrono::seconds(30), [&] { return ended.ended; });
    }
    Figures figures;
    figures.cpu = processCpuSeconds() - start;
    figures.wall = double(wall.elapsed()) / 1000.0;

    // Detached while ended still exists, as the callback writes to it. The stop is called from
    // this thread, not from the callback, where calling back into libVLC can deadlock.
    libvlc_event_detach(events, libvlc_MediaPlayerEndReached, onEnd, &ended);
    libvlc_media_player_stop(player);
    libvlc_media_player_release(player);
    libvlc_media_release(media);
    libvlc_release(instance);
    return figures;
}

// The engine, painting every frame it gets onto its surface.
Figures engine(const QString& clip, QSize surface) {
    MediaPlayer player;
    // Declared after the player whose sink it takes, so it is destroyed before the player.
    MediaView surfaceView(player.frameSink());
    MediaView* view = &surfaceView;
    view->resize(surface);
    view->show();
    // Handles the events of showing and resizing now, before the clocks start.
    QCoreApplication::processEvents();

    QElapsedTimer wall;
    wall.start();
    const double start = processCpuSeconds();
    player.play(LocalFile::make(QUrl::fromLocalFile(clip)));
    QEventLoop loop;
    // With the loop as context the connection ends with it, and the lambda runs in the loop's
    // thread. An error quits too, so a clip that cannot play does not hold the round for the full
    // 30 s.
    QObject::connect(&player, &MediaPlayer::statusChanged, &loop, [&] {
        const MediaPlayer::State state = player.state();
        if (state == MediaPlayer::State::ended || state == MediaPlayer::State::error) loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    Figures figures;
    figures.cpu = processCpuSeconds() - start;
    figures.wall = double(wall.elapsed()) / 1000.0;
    figures.framesDecoded = view->framesReceived();
    figures.framesPainted = view->framesPainted();
    player.stop();
    return figures;
}

// Takes a copy, as it sorts. An even count averages the middle two: 1.0, 1.2, 1.3, 1.4 gives 1.25.
// The list must not be empty; main runs at least one round.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first. A
    // platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi gives 0 for text that is no number, which max turns into 1 round.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const QSize surface(argc > 2 ? std::atoi(argv[2]) : 1280, argc > 3 ? std::atoi(argv[3]) : 720);

    const QString clip = argc > 4 ? QString::fromLocal8Bit(argv[4]) : bench::generatedClip();
    if (clip.isEmpty()) {
        std::fprintf(stderr, "no benchmark clip (ffmpeg missing?)\n");
        return 1;
    }
    // Set before the first MediaPlayer below is made; reference() adds the same list to its own
    // arguments.
    MediaPlayer::setInstanceArguments(kTestArguments);
    const MediaPlayer keepsLibVlcLoaded;  // libVLC's start-up is not part of playing

    std::printf("%s, surface %dx%d, %d rounds\n",
                argc > 4 ? qPrintable(clip) : "10 s of 1920x1080 30 fps H.264", surface.width(),
                surface.height(), rounds);
    std::vector<double> referenceCpu;
    std::vector<double> engineCpu;
    for (int round = 1; round <= rounds; ++round) {
        // Both sides run in every round, so a slow change in the machine's load reaches both.
        const Figures ref = reference(clip);
        const Figures ours = engine(clip, surface);
        referenceCpu.push_back(ref.cpu);
        engineCpu.push_back(ours.cpu);
        std::printf(
            "round %d: libVLC dummy output %.2f s CPU (%.1f s wall); engine + surface %.2f s CPU (%.1f s "
            "wall, %llu frames decoded, %llu painted); ratio %.2f\n",
            round, ref.cpu, ref.wall, ours.cpu, ours.wall, (unsigned long long)ours.framesDecoded,
            (unsigned long long)ours.framesPainted, ours.cpu / ref.cpu);
    }
    // The final ratio divides the two medians and is not the median of the rounds' ratios: 2.6 s
    // against 2.0 s gives 1.30.
    const double ref = median(referenceCpu);
    const double ours = median(engineCpu);
    std::printf(
        "median: libVLC dummy output %.2f s CPU, engine + surface %.2f s CPU, ratio %.2f (goal <= 1.30)\n",
        ref, ours, ours / ref);
    return 0;
}
