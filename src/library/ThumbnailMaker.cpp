/*
 * Answers requests for a file's picture from memory, or queues a job and returns a null image for
 * the time being. startMore() hands the newest job to a worker, which looks for a failure marker,
 * then a kept picture, then decodes, and passes an Outcome to finished(). That moves the key from
 * pending_ to memory_ or failed_, signals, and starts the next job. One key names the job in the
 * sets, the cache and the files on disk.
 */
#include "library/ThumbnailMaker.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLoggingCategory>
#include <QSaveFile>
#include <optional>

#include "media/FrameGrabber.h"
#include "storage/CacheManager.h"
#include "support/Background.h"

Q_LOGGING_CATEGORY(lcThumbnail, "tovalu.library.thumbnail", QtInfoMsg)

namespace {

constexpr char kPictureSuffix[] = ".jpg";
constexpr char kFailedSuffix[] = ".failed";
constexpr int kJpegQuality = 85;

// The cost is in KiB, the unit of kMemoryKiB, and at least 1 so that a tiny picture still counts.
// A 320 by 180 image at 4 bytes a pixel is 230400 bytes and costs 225, so about 109 of them fit in
// 24576.
int costOf(const QImage& image) {
    return std::max<int>(1, int(image.sizeInBytes() / 1024));
}

}  // namespace

// What a worker reports. No image means failure; decoded is set once a grab is tried, even if it
// fails; lengthSeconds stays 0 unless a grab gave it.
struct ThumbnailMaker::Outcome {
    QUrl url;
    QString key;
    std::optional<QImage> image;
    double lengthSeconds = 0;
    bool decoded = false;
};

ThumbnailMaker::ThumbnailMaker(const QString& cacheFolder, QObject* parent)
    : QObject(parent),
      folder_(cacheFolder.isEmpty() ? CacheManager::cacheDirectory() + QStringLiteral("/thumbnails")
                                    : cacheFolder) {
    memory_.setMaxCost(kMemoryKiB);
}

ThumbnailMaker::~ThumbnailMaker() = default;

QString ThumbnailMaker::cacheKey(const QUrl& url, const QString& stamp) {
    const QByteArray address = url.toString(QUrl::FullyEncoded).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(address, QCryptographicHash::Md5).toHex()) +
           QLatin1Char('-') + stamp;
}

// A picture pushed out of memory_ is unknown again, even though its file is still on disk.
ThumbnailMaker::State ThumbnailMaker::state(const QUrl& url, const QString& stamp) const {
    const QString key = cacheKey(url, stamp);
    if (memory_.contains(key)) {
        return State::ready;
    }
    if (failed_.contains(key)) {
        return State::failed;
    }
    return pending_.contains(key) ? State::pending : State::unknown;
}

QImage ThumbnailMaker::thumbnail(const QUrl& url, const QString& stamp) {
    if (!url.isLocalFile()) {
        return {};
    }
    const QString key = cacheKey(url, stamp);
    if (const QImage* image = memory_.object(key)) {
        return *image;
    }
    if (failed_.contains(key)) {
        return {};
    }
    // pending_ covers running jobs too; those are no longer in queue_, so the loop finds nothing
    // to move.
    if (pending_.contains(key)) {
        // Asked again while waiting: it is on screen now, so it goes first.
        for (auto it = queue_.begin(); it != queue_.end(); ++it) {
            if (it->key == key) {
                Job job = *it;
                queue_.erase(it);
                queue_.push_back(std::move(job));
                break;
            }
        }
        return {};
    }
    pending_.insert(key);
    queue_.push_back({url, key});
    while (queue_.size() > size_t(kMaxQueued)) {
        // The dropped key must leave pending_ as well, or later requests would take it for waiting
        // and never queue it again. The 257th waiting job pushes out the first.
        pending_.remove(queue_.front().key);
        queue_.pop_front();
    }
    startMore();
    return {};
}

void ThumbnailMaker::setPaused(bool paused) {
    if (paused_ == paused) {
        return;
    }
    paused_ = paused;
    emit pausedChanged(paused);
    // On pausing, the loop in startMore() ends at once; jobs already running still finish.
    startMore();
}

void ThumbnailMaker::startMore() {
    while (!paused_ && running_ < kMaxParallel && !queue_.empty()) {
        Job job = std::move(queue_.back());
        queue_.pop_back();
        ++running_;
        // The worker gets copies of the folder and the job, so it reads no member from another
        // thread.
        const QString folder = folder_;
        Background::run(
            this,
            [folder, job] {
                Outcome outcome{job.url, job.key, std::nullopt, 0, false};
                const QString picture = folder + QLatin1Char('/') + job.key + QLatin1String(kPictureSuffix);
                const QString failed = folder + QLatin1Char('/') + job.key + QLatin1String(kFailedSuffix);
                if (QFile::exists(failed)) {
                    return outcome;
                }
                // A missing or unreadable picture gives a null image here and falls through to a
                // new decode, which replaces the file.
                QImageReader reader(picture);
                QImage cached = reader.read();
                if (!cached.isNull()) {
                    outcome.image = std::move(cached);
                    return outcome;
                }
                outcome.decoded = true;
                if (std::optional<FrameGrabber::Picture> grabbed =
                        FrameGrabber::grab(job.url.toLocalFile())) {
                    outcome.image = std::move(grabbed->image);
                    outcome.lengthSeconds = grabbed->lengthSeconds;
                }
                QDir().mkpath(folder);
                if (outcome.image) {
                    // QSaveFile puts the file in place only on commit(), so a failed write leaves
                    // no half picture. The image is still shown from memory then.
                    QSaveFile file(picture);
                    if (!file.open(QIODevice::WriteOnly) ||
                        !outcome.image->save(&file, "JPG", kJpegQuality) || !file.commit()) {
                        qCWarning(lcThumbnail).noquote() << "cannot keep a thumbnail in" << folder;
                    }
                } else {
                    // Remembered across starts: a file no decoder takes is not tried at every look.
                    QFile marker(failed);
                    if (!marker.open(QIODevice::WriteOnly)) {
                        qCWarning(lcThumbnail).noquote() << "cannot keep a thumbnail in" << folder;
                    }
                    qCDebug(lcThumbnail).noquote() << "no picture from" << job.url.toLocalFile();
                }
                return outcome;
            },
            [this](const Outcome& outcome) { finished(outcome); });
    }
}

void ThumbnailMaker::finished(const Outcome& outcome) {
    --running_;
    if (outcome.decoded) {
        ++decodes_;
    }
    // The key is settled before thumbnailReady goes out, so a slot that calls thumbnail() or
    // state() in reply sees the result.
    pending_.remove(outcome.key);
    if (outcome.image && !outcome.image->isNull()) {
        // The cache owns the new image and may delete it on any later insert, which is why
        // thumbnail() returns a copy.
        memory_.insert(outcome.key, new QImage(*outcome.image), costOf(*outcome.image));
    } else {
        failed_.insert(outcome.key);
    }
    emit thumbnailReady(outcome.url);
    if (outcome.lengthSeconds > 0) {
        emit lengthFound(outcome.url, outcome.lengthSeconds);
    }
    startMore();
}
