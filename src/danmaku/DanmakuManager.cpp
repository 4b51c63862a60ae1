#include "danmaku/DanmakuManager.h"

#include <QDir>
#include <QFontDatabase>
#include <QObject>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "danmaku/DanmakuError.h"
#include "danmaku/LocalDanmakuReader.h"
#include "danmaku/render/FixedDanmaku.h"
#include "danmaku/render/ScrollDanmaku.h"
#include "files/File.h"
#include "files/LocalFile.h"
#include "storage/CacheManager.h"
#include "storage/Preferences.h"
#include "storage/SourceStamp.h"
#include "support/TvlCategory.h"

namespace {

// The platform's own error of a file operation, passed on as it is.
Error fileError(const QFileDevice& file) {
    return Error(QStringLiteral("QFileDevice"), static_cast<int>(file.error()), file.errorString());
}

std::optional<quint64> secondOf(double time) {
    // 2^64: the first time whose whole second no longer fits the key.
    constexpr double kKeyLimit = 18446744073709551616.0;
    if (!std::isfinite(time) || time <= -1 || time >= kKeyLimit) {
        return std::nullopt;
    }
    return time < 0 ? 0 : static_cast<quint64>(time);
}

// Fills a table entry by entry, in time linear in the entries and memory proportional to them
// whatever their order: each second's list grows by itself, never sized after another second.
// (Sizing a new second after the last one let one busy second followed by alternating sparse
// ones reserve the busy size again for every sparse second.)
class TableBuilder {
public:
    void add(Comment&& comment) {
        const std::optional<quint64> key = secondOf(comment.time);
        if (!key) {
            return;
        }
        // Entries mostly come in time order: remember the last second's list.
        if (!list_ || listKey_ != *key) {
            list_ = &table_[*key];
            listKey_ = *key;
        }
        list_->emplace_back(std::move(comment));
    }
    DanmakuTable take() { return std::move(table_); }

private:
    DanmakuTable table_;
    std::vector<DanmakuFactory>* list_ = nullptr;
    quint64 listKey_ = 0;
};

}  // namespace

DanmakuManager::DanmakuManager(Preferences& preferences)
    : style_(DanmakuStyle::of(preferences)), context_(std::make_unique<QObject>()) {
    // Direct: an item made right after a change already has it, whichever thread the
    // preferences live on.
    QObject::connect(
        &preferences, &Preferences::changed, context_.get(),
        [this, &preferences](KeyName key) {
            if (DanmakuStyle::dependsOn(key)) {
                style_ = DanmakuStyle::of(preferences);
            }
        },
        Qt::DirectConnection);
}

DanmakuManager::~DanmakuManager() = default;

QFont DanmakuManager::danmakuFont(double size) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // A point of the original size is a point of the view, i.e. a logical pixel.
    const double pixels = std::isfinite(size) ? std::round(size) : 1;
    font.setPixelSize(static_cast<int>(std::clamp(pixels, 1.0, 1000.0)));
    return font;
}

DanmakuTable DanmakuManager::makeDanmakuTable(const QList<Comment>& comments) const {
    TableBuilder builder;
    for (const Comment& comment : comments) {
        builder.add(Comment(comment));
    }
    return builder.take();
}

DanmakuTable DanmakuManager::makeDanmakuTable(std::vector<Comment>&& comments) const {
    TableBuilder builder;
    for (Comment& comment : comments) {
        builder.add(std::move(comment));
    }
    comments.clear();
    return builder.take();
}

std::shared_ptr<BaseDanmaku> DanmakuManager::makeItem(const Comment& comment) const {
    const QFont& font = style_.font;
    const int stroke = static_cast<int>(BaseDanmaku::EffectStyle::stroke);
    std::shared_ptr<BaseDanmaku> item;
    if (comment.mode == Comment::Mode::normal) {
        auto scroll =
            std::make_shared<ScrollDanmaku>(comment.message, comment.color, font, stroke,
                                            static_cast<int>(ScrollDanmaku::Direction::rightToLeft));
        scroll->setSpeed(style_.speed);
        item = std::move(scroll);
    } else {
        const auto position = comment.mode == Comment::Mode::bottom ? FixedDanmaku::Position::bottom
                                                                    : FixedDanmaku::Position::top;
        item = std::make_shared<FixedDanmaku>(comment.message, comment.color, font, stroke,
                                              static_cast<int>(position), kFixedLifeTime);
    }
    item->setTime(comment.time);
    return item;
}

Result<DanmakuTable> DanmakuManager::parseLocalDanmaku(const QUrl& url) const {
    return parseLocalDanmaku(LocalFile(url));
}

Result<DanmakuTable> DanmakuManager::parseLocalDanmaku(const File& file) const {
    Result<QByteArray> bytes = file.readBytes();
    if (!bytes) {
        return bytes.error();
    }
    TableBuilder builder;
    if (!LocalDanmakuReader::readXML(std::move(bytes.value()),
                                     [&builder](Comment&& comment) { builder.add(std::move(comment)); })) {
        return DanmakuError::make(DanmakuError::parseError);
    }
    return builder.take();
}

void DanmakuManager::cacheLocalDanmaku(const File& file, const CacheCompletion& completion) const {
    const QString folder = CacheManager::cacheDirectory();
    const QString name = TvlCategory::md5String(file.url().toString(QUrl::FullyEncoded)).value_or(QString());
    const QString target = folder + QLatin1Char('/') + name;
    // Taken before reading: a source that changes while it is read leaves a stamp that no
    // longer fits it, and is copied again next time.
    const std::optional<SourceStamp> stamp = file.stamp();
    if (SourceStamp::copyIsCurrent(stamp, !file.exists(), target)) {
        completion(QUrl::fromLocalFile(target));
        return;
    }

    // A FIFO named like a danmaku file would hold the reader for good: the file's own open
    // refuses what it cannot read without waiting.
    const Result<QByteArray> read = file.readBytes();
    if (!read) {
        completion(read.error());
        return;
    }
    const QByteArray& bytes = read.value();

    QDir().mkpath(folder);
    QSaveFile copy(target);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() || !copy.commit()) {
        completion(fileError(copy));
        return;
    }
    // Without its stamp the copy is only made again next time.
    if (stamp) {
        stamp->recordFor(target);
    }
    completion(QUrl::fromLocalFile(target));
}

void DanmakuManager::findCustomDanmakuWithMedia(const File& media, const FilesCompletion& completion) const {
    media.companions(CompanionKind::danmaku, completion);
}
