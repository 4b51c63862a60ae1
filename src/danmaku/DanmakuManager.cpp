#include "danmaku/DanmakuManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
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
#include "files/LocalFileManager.h"
#include "storage/CacheManager.h"
#include "storage/Preferences.h"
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

template <class Comments, class Take>
DanmakuTable tableOf(Comments& comments, Take take) {
    DanmakuTable table;
    // Entries mostly come in time order: remember the last second's list.
    std::vector<DanmakuFactory>* list = nullptr;
    quint64 listKey = 0;
    for (auto& comment : comments) {
        const std::optional<quint64> key = secondOf(comment.time);
        if (!key) {
            continue;
        }
        if (!list || listKey != *key) {
            list = &table[*key];
            listKey = *key;
        }
        list->emplace_back(take(comment));
    }
    return table;
}

}  // namespace

DanmakuManager& DanmakuManager::shared() {
    static DanmakuManager manager;
    return manager;
}

QFont DanmakuManager::danmakuFont(double size) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // A point of the original size is a point of the view, i.e. a logical pixel.
    const double pixels = std::isfinite(size) ? std::round(size) : 1;
    font.setPixelSize(static_cast<int>(std::clamp(pixels, 1.0, 1000.0)));
    return font;
}

DanmakuTable DanmakuManager::makeDanmakuTable(const QList<Comment>& comments) const {
    return tableOf(comments, [](const Comment& comment) { return comment; });
}

DanmakuTable DanmakuManager::makeDanmakuTable(std::vector<Comment>&& comments) const {
    return tableOf(comments, [](Comment& comment) { return std::move(comment); });
}

std::shared_ptr<BaseDanmaku> DanmakuManager::makeItem(const Comment& comment) const {
    Preferences& preferences = Preferences::shared();
    const QFont font = danmakuFont(preferences.danmakuFontSize.get());
    const int stroke = static_cast<int>(BaseDanmaku::EffectStyle::stroke);
    std::shared_ptr<BaseDanmaku> item;
    if (comment.mode == Comment::Mode::normal) {
        auto scroll =
            std::make_shared<ScrollDanmaku>(comment.message, comment.color, font, stroke,
                                            static_cast<int>(ScrollDanmaku::Direction::rightToLeft));
        scroll->setSpeed(preferences.danmakuSpeed.get());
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
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly)) {
        return fileError(file);
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return fileError(file);
    }
    file.close();
    std::optional<std::vector<Comment>> comments = LocalDanmakuReader::commentsFromXML(std::move(bytes));
    if (!comments) {
        return DanmakuError::make(DanmakuError::parseError);
    }
    return makeDanmakuTable(std::move(*comments));
}

void DanmakuManager::cacheLocalDanmaku(const File& file, const CacheCompletion& completion) const {
    const QString folder = CacheManager::cacheDirectory();
    const QString name = TvlCategory::md5String(file.url().toString(QUrl::FullyEncoded)).value_or(QString());
    const QString target = folder + QLatin1Char('/') + name;
    const QFileInfo existing(target);
    if (existing.exists() && !existing.isDir()) {
        completion(QUrl::fromLocalFile(target));
        return;
    }

    QFile source(file.url().toLocalFile());
    if (!source.open(QIODevice::ReadOnly)) {
        completion(fileError(source));
        return;
    }
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError) {
        completion(fileError(source));
        return;
    }

    QDir().mkpath(folder);
    QSaveFile copy(target);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() || !copy.commit()) {
        completion(fileError(copy));
        return;
    }
    completion(QUrl::fromLocalFile(target));
}

void DanmakuManager::findCustomDanmakuWithMedia(const File& media, const FilesCompletion& completion) const {
    LocalFileManager::shared().companionFiles(media, CompanionKind::danmaku, completion);
}
