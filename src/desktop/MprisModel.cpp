#include "desktop/MprisModel.h"

#include <QDBusObjectPath>
#include <algorithm>
#include <cmath>
#include <limits>

#include "DesktopMimeTypes.h"

namespace {
constexpr qint64 kMicroseconds = 1000000;

// The value with object paths as their text, which QVariant compares reliably.
QVariant comparable(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>()) {
        return value.value<QDBusObjectPath>().path();
    }
    if (value.metaType() == QMetaType::fromType<QVariantMap>()) {
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            it.value() = comparable(it.value());
        }
        return map;
    }
    return value;
}
}  // namespace

MprisModel::MprisModel(QObject* parent) : QObject(parent) {
    published_ = playerProperties();
}

QString MprisModel::identity() {
    return QStringLiteral("Tovalu");
}

QString MprisModel::desktopEntry() {
    return QStringLiteral("tovalu");
}

QStringList MprisModel::supportedUriSchemes() {
    return {QStringLiteral("file")};
}

QStringList MprisModel::supportedMimeTypes() {
    // Taken from the desktop entry at build time, so that the two never disagree.
    return QString::fromLatin1(TOVALU_DESKTOP_MIME_TYPES).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

void MprisModel::setStatus(Status status) {
    status_ = status;
    publish();
}

void MprisModel::beginTrack(const QUrl& url) {
    url_ = url;
    trackId_ = QStringLiteral("/org/tovalu/track/%1").arg(++trackCount_);
    lengthUs_ = 0;
    publish();
}

void MprisModel::setTitle(const QString& title) {
    title_ = title;
    publish();
}

void MprisModel::setLengthUs(qint64 length) {
    lengthUs_ = std::max<qint64>(length, 0);
    publish();
}

void MprisModel::setVolume(double volume) {
    volume_ = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
    publish();
}

void MprisModel::setRate(double rate) {
    // A double that is no number would never compare equal and be announced after every change.
    rate_ = std::isfinite(rate) ? rate : 1.0;
    publish();
}

void MprisModel::setCanGoNext(bool canGoNext) {
    canGoNext_ = canGoNext;
    publish();
}

void MprisModel::noteSeeked(qint64 position) {
    emit seeked(std::max<qint64>(position, 0));
}

QString MprisModel::playbackStatus() const {
    switch (status_) {
        case Status::playing:
            return QStringLiteral("Playing");
        case Status::paused:
            return QStringLiteral("Paused");
        case Status::stopped:
            break;
    }
    return QStringLiteral("Stopped");
}

QVariantMap MprisModel::metadata() const {
    QVariantMap map{{QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId_))}};
    if (!hasTrack()) {
        return map;
    }
    map.insert(QStringLiteral("xesam:title"), title_.isEmpty() ? url_.fileName() : title_);
    map.insert(QStringLiteral("xesam:url"), url_.toString(QUrl::FullyEncoded));
    if (lengthUs_ > 0) {
        map.insert(QStringLiteral("mpris:length"), lengthUs_);
    }
    return map;
}

qint64 MprisModel::position() const {
    if (!hasTrack() || !positionSource_) {
        return 0;
    }
    return std::max<qint64>(positionSource_(), 0);
}

QVariantMap MprisModel::playerProperties() const {
    return {
        {QStringLiteral("PlaybackStatus"), playbackStatus()},
        {QStringLiteral("Metadata"), metadata()},
        {QStringLiteral("Volume"), volume_},
        {QStringLiteral("Rate"), rate_},
        {QStringLiteral("MinimumRate"), kMinimumRate},
        {QStringLiteral("MaximumRate"), kMaximumRate},
        {QStringLiteral("CanPlay"), canPlay()},
        {QStringLiteral("CanPause"), canPause()},
        {QStringLiteral("CanSeek"), canSeek()},
        {QStringLiteral("CanGoNext"), canGoNext()},
        {QStringLiteral("CanGoPrevious"), false},
        {QStringLiteral("CanControl"), true},
    };
}

void MprisModel::publish() {
    const QVariantMap now = playerProperties();
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        const bool same = comparable(it.value()) == comparable(published_.value(it.key()));
        if (!same) {
            changed.insert(it.key(), it.value());
        }
    }
    published_ = now;
    if (!changed.isEmpty()) {
        emit propertiesChanged(QString::fromLatin1(kPlayerInterface), changed);
    }
}

void MprisModel::playPause() {
    if (hasTrack()) {
        emit togglePlayRequested();
    }
}

void MprisModel::play() {
    if (hasTrack() && status_ != Status::playing) {
        emit playRequested();
    }
}

void MprisModel::pause() {
    if (status_ == Status::playing) {
        emit pauseRequested();
    }
}

void MprisModel::stop() {
    if (hasTrack()) {
        emit stopRequested();
    }
}

void MprisModel::next() {
    if (canGoNext_) {
        emit nextRequested();
    }
}

void MprisModel::seek(qint64 offset) {
    if (!canSeek()) {
        return;
    }
    // The offset comes off the bus as any 64-bit value: the sum saturates instead of wrapping
    // round to a position near the start.
    qint64 target = 0;
    if (__builtin_add_overflow(position(), offset, &target)) {
        target = offset > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }
    if (target >= lengthUs_) {
        next();
        return;
    }
    emit seekRequested(static_cast<double>(std::max<qint64>(target, 0)) / kMicroseconds);
}

void MprisModel::setPosition(const QString& trackId, qint64 position) {
    if (!canSeek() || trackId != trackId_ || position < 0 || position > lengthUs_) {
        return;
    }
    emit seekRequested(static_cast<double>(position) / kMicroseconds);
}

bool MprisModel::openUri(const QString& uri) {
    const QUrl url(uri);
    // The path stays as the URL has it: bytes that are not UTF-8 are still percent-encoded there,
    // and become the file's name again only when it is opened. A NUL (%00) would cut the name
    // short at the system call and name another file.
    if (!url.isValid() || !url.isLocalFile() || !url.path().startsWith(QLatin1Char('/')) ||
        url.path(QUrl::FullyEncoded).contains(QLatin1String("%00"))) {
        return false;
    }
    emit openRequested(url);
    return true;
}

void MprisModel::requestVolume(double volume) {
    if (std::isnan(volume)) {
        return;
    }
    emit volumeRequested(static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * 100)));
}

void MprisModel::requestRate(double rate) {
    // A rate of 0 would mean pause; anything outside the range is not ours to play.
    if (std::isnan(rate) || rate < kMinimumRate || rate > kMaximumRate) {
        return;
    }
    emit rateRequested(rate);
}
