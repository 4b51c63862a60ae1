// Frames of danmaku drawn into a 1920x1080 image, against a plain copy of such an image.
//
//   bench_danmaku_render [frames]
//
// For 50, 200, 500 and 1000 scrolling items on screen, prints the median and 99th
// percentile time per frame and their ratio to a memcpy of the whole frame measured in
// the same run, twice:
//  - "overlapping": the layout flag off, comments of 4 to 16 characters, so every count
//    really is on screen at once, piled up to five deep (the worst case);
//  - "lanes": the layout the player uses (no overlap); for the larger counts the comments
//    are shortened until that many fit on a 1080-row view, and the count on screen is shown.
// Items move slowly enough to stay on screen for all frames; times are this thread's CPU
// time, since the machine may be shared with builds.
//
// First, the making of items: 100,000 comments made into renderer items through their
// factories, as the player hands them over second by second, against making the same items
// with a font and speed taken once; and how many times the preference store is read per
// comment on the way. The store lives in a private folder of the run.

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "danmaku/DanmakuManager.h"
#include "danmaku/render/DanmakuEngine.h"
#include "danmaku/render/FixedDanmaku.h"
#include "danmaku/render/ScrollDanmaku.h"
#include "storage/Store.h"

namespace {

// This thread's CPU time: on a machine shared with builds, wall time mostly measures the
// scheduler, and both the copy and the frames are single-threaded work.
struct Clock {
    using time_point = double;
    static double now() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
    }
};

double millis(double d) {
    return d;
}

struct Figures {
    double median = 0;
    double p99 = 0;
};

Figures figuresOf(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) {
        return samples[std::min(samples.size() - 1,
                                static_cast<size_t>(q * static_cast<double>(samples.size())))];
    };
    return {at(0.5), at(0.99)};
}

QString randomText(std::mt19937& random, int shortest, int longest) {
    static const QString latin = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789!?wwww");
    static const QString cjk = QStringLiteral("弹幕来了好看哈前方高能这是什么神作泪目awsl草名场面");
    const int length = shortest + static_cast<int>(random() % static_cast<unsigned>(longest - shortest + 1));
    const QString& pool = random() % 2 ? latin : cjk;
    QString text;
    for (int i = 0; i < length; ++i) {
        text += pool[static_cast<int>(random() % pool.size())];
    }
    return text;
}

// The items of every comment of the table, made through its factories, in table order.
std::vector<std::shared_ptr<BaseDanmaku>> madeByFactories(const DanmakuTable& table, size_t count) {
    std::vector<std::shared_ptr<BaseDanmaku>> items;
    items.reserve(count);
    for (const auto& [second, factories] : table) {
        for (const DanmakuFactory& factory : factories) {
            items.push_back(factory(DanmakuManager::shared()));
        }
    }
    return items;
}

// The same items made with a font and speed taken once: what making an item costs at least.
std::vector<std::shared_ptr<BaseDanmaku>> madeDirectly(const DanmakuTable& table, size_t count) {
    std::vector<std::shared_ptr<BaseDanmaku>> items;
    items.reserve(count);
    const QFont font = DanmakuManager::danmakuFont(20);
    const int stroke = static_cast<int>(BaseDanmaku::EffectStyle::stroke);
    for (const auto& [second, factories] : table) {
        for (const DanmakuFactory& factory : factories) {
            const Comment& comment = factory.comment();
            std::shared_ptr<BaseDanmaku> item;
            if (comment.mode == Comment::Mode::normal) {
                auto scroll =
                    std::make_shared<ScrollDanmaku>(comment.message, comment.color, font, stroke,
                                                    static_cast<int>(ScrollDanmaku::Direction::rightToLeft));
                scroll->setSpeed(1.0);
                item = std::move(scroll);
            } else {
                item = std::make_shared<FixedDanmaku>(
                    comment.message, comment.color, font, stroke,
                    static_cast<int>(comment.mode == Comment::Mode::bottom ? FixedDanmaku::Position::bottom
                                                                           : FixedDanmaku::Position::top),
                    DanmakuManager::kFixedLifeTime);
            }
            item->setTime(comment.time);
            items.push_back(std::move(item));
        }
    }
    return items;
}

void measureItemMaking(std::mt19937& random) {
    constexpr int kComments = 100000;
    constexpr int kRounds = 5;
    std::vector<Comment> comments;
    comments.reserve(kComments);
    for (int i = 0; i < kComments; ++i) {
        Comment comment;
        comment.time = i * 0.014;  // a busy episode: about 70 a second over 23 minutes
        comment.mode = i % 10 == 0   ? Comment::Mode::top
                       : i % 10 == 1 ? Comment::Mode::bottom
                                     : Comment::Mode::normal;
        comment.color = QColor::fromHsv(static_cast<int>(random() % 360), 200, 255);
        comment.message = randomText(random, 4, 16);
        comments.push_back(std::move(comment));
    }
    const DanmakuTable table = DanmakuManager::shared().makeDanmakuTable(std::move(comments));
    Store& store = Store::shared();
    // Once before measuring, so that whatever is taken on first use is taken.
    (void)madeByFactories(table, kComments);

    std::vector<double> factorySamples;
    std::vector<double> directSamples;
    quint64 reads = 0;
    for (int round = 0; round < kRounds; ++round) {
        const quint64 readsBefore = store.readCount();
        double start = Clock::now();
        std::vector<std::shared_ptr<BaseDanmaku>> items = madeByFactories(table, kComments);
        factorySamples.push_back(Clock::now() - start);
        reads += store.readCount() - readsBefore;
        items.clear();
        start = Clock::now();
        items = madeDirectly(table, kComments);
        directSamples.push_back(Clock::now() - start);
    }
    const double factories = figuresOf(factorySamples).median;
    const double direct = figuresOf(directSamples).median;
    std::printf("making items: %d comments (a tenth top, a tenth bottom), median of %d rounds\n", kComments,
                kRounds);
    std::printf("%28s %16s %12s %20s\n", "", "ms per 100,000", "ratio", "store reads/comment");
    std::printf("%28s %16.1f %11.2fx %20.3f\n", "through the factories", factories * 100000.0 / kComments,
                factories / direct, static_cast<double>(reads) / (static_cast<double>(kComments) * kRounds));
    std::printf("%28s %16.1f %11.2fx %20s\n\n", "font and speed taken once", direct * 100000.0 / kComments,
                1.0, "-");
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The preference store of this run, never the user's.
    QTemporaryDir profile;
    if (!profile.isValid()) {
        std::fprintf(stderr, "no temporary folder for the run's profile\n");
        return 1;
    }
    qputenv("HOME", profile.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (profile.path() + "/data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (profile.path() + "/config").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (profile.path() + "/cache").toLocal8Bit());
    QApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(20, std::atoi(argv[1])) : 300;
    const QSize size(1920, 1080);

    // The reference: one full-frame copy.
    QImage source(size, QImage::Format_ARGB32_Premultiplied);
    source.fill(QColor(10, 20, 30));
    QImage copy(size, QImage::Format_ARGB32_Premultiplied);
    copy.fill(Qt::black);
    const size_t bytes = static_cast<size_t>(source.sizeInBytes());
    std::vector<double> copySamples;
    unsigned sink = 0;
    for (int i = 0; i < frames; ++i) {
        const auto start = Clock::now();
        std::memcpy(copy.bits(), source.constBits(), bytes);
        copySamples.push_back(millis(Clock::now() - start));
        sink += copy.constBits()[static_cast<size_t>(i) % bytes];
    }
    const Figures copyFigures = figuresOf(copySamples);

    std::printf("danmaku render: %dx%d premultiplied ARGB, %d frames per count, thread CPU time\n",
                size.width(), size.height(), frames);
    std::printf("full-frame copy (memcpy of %zu bytes): median %.3f ms, p99 %.3f ms\n\n", bytes,
                copyFigures.median, copyFigures.p99);
    std::mt19937 making(7);
    measureItemMaking(making);
    std::mt19937 random(1);
    for (const bool lanes : {false, true}) {
        std::printf("%s\n", lanes ? "lanes (no overlap, as the player draws):"
                                  : "overlapping (layout off, the worst case):");
        std::printf("%6s %8s %11s %10s %10s %10s %10s %14s %14s %6s\n", "items", "shown", "length",
                    "median ms", "p99 ms", "med/copy", "p99/copy", "full-clear ms", "setup ms/item", "goal");
        for (const int count : {50, 200, 500, 1000}) {
            qint64 nanos = 0;
            DanmakuEngine engine([&nanos] { return nanos; });
            engine.setFlag(lanes ? DanmakuEngine::avoidOverlap : 0);
            QFont font = QApplication::font();
            font.setPixelSize(25);
            const int shortest = !lanes || count <= 200 ? 4 : count <= 500 ? 2 : 1;
            const int longest = !lanes || count <= 200 ? 16 : count <= 500 ? 5 : 2;
            // Slow enough (about 80 s to cross) that items sent over the last minute are
            // all still on screen through every frame.
            for (int i = 0; i < count; ++i) {
                auto item = std::make_shared<ScrollDanmaku>(
                    randomText(random, shortest, longest),
                    QColor::fromHsv(static_cast<int>(random() % 360), 200, 255), font, 1, 1);
                item->setSpeed(0.1);
                item->setTime(60.0 * i / count);
                engine.sendDanmaku(item);
            }
            QImage target(size, QImage::Format_ARGB32_Premultiplied);
            // All fall due at once: the engine lays out a budget per frame, so the setup
            // takes that many frames at the same moment.
            engine.setViewSize(QSizeF(target.size()));
            const double setupStart = Clock::now();
            for (int laid = DanmakuEngine::kMostActivationsPerFrame; laid < count;
                 laid += DanmakuEngine::kMostActivationsPerFrame) {
                engine.frame(62);
            }
            engine.renderTo(target, 62);
            const double setup = millis(Clock::now() - setupStart);
            const size_t onScreen = engine.frame(62).size();

            std::vector<double> samples;
            std::vector<double> fullSamples;
            for (int i = 0; i < frames; ++i) {
                const double t = 62 + (i + 1) / 60.0;
                const double start = Clock::now();
                engine.renderTo(target, t);
                samples.push_back(millis(Clock::now() - start));
            }
            // The same frames into an image touched by someone else in between: a full clear.
            for (int i = 0; i < frames / 4; ++i) {
                const double t = 62 + (frames + i + 1) / 60.0;
                target.bits()[0] = 0;
                const double start = Clock::now();
                engine.renderTo(target, t);
                fullSamples.push_back(millis(Clock::now() - start));
            }
            const Figures f = figuresOf(samples);
            const Figures full = figuresOf(fullSamples);
            const char* goal = count == 200 ? "3x" : count == 1000 ? "6x" : "";
            const QByteArray length =
                QByteArray::number(shortest) + "-" + QByteArray::number(longest) + " ch";
            std::printf("%6d %8zu %11s %10.3f %10.3f %9.2fx %9.2fx %14.3f %14.3f %6s\n", count, onScreen,
                        length.constData(), f.median, f.p99, f.median / copyFigures.median,
                        f.p99 / copyFigures.median, full.median, setup / count, goal);
            if (qEnvironmentVariableIsSet("TOVALU_BENCH_DUMP") && count == 1000 && lanes) {
                target.save(qEnvironmentVariable("TOVALU_BENCH_DUMP"));
            }
        }
        std::printf("\n");
    }
    std::printf("(checksum %u)\n", sink);
    return 0;
}
