/*
 * Maps the times of a source's comments to times of the video, and turns offsets, clock times and
 * source kinds into text and back. A base offset holds from the start and each segment replaces it
 * from its own start on; the offsets do not add up. setSegments brings a list into the sorted,
 * duplicate-free form that offsetAt and videoTime walk through. The text parsers give no value for
 * input they cannot read, and segmentsFromText leaves its list as written, so it has to pass
 * through setSegments before use.
 */
#include "danmaku/DanmakuSource.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>

// NaN and both infinities give 0, so an infinite offset does not end up at the limit.
double DanmakuSource::clampOffset(double seconds) {
    if (!std::isfinite(seconds)) {
        return 0;
    }
    const double clamped = std::clamp(seconds, -kOffsetLimit, kOffsetLimit);
    // In tenths as whole numbers, so that 0.1 + 0.2 stays 0.3 and a stored value reads back equal.
    return std::round(clamped * 10) / 10;
}

void DanmakuSource::setSegments(std::vector<Segment> list) {
    for (Segment& segment : list) {
        segment.from = std::isfinite(segment.from) ? std::max(0.0, std::round(segment.from * 10) / 10) : 0;
        segment.offset = clampOffset(segment.offset);
    }
    // Stable, so segments whose starts became equal keep their given order and the later one wins
    // below: 11.96 and 12.04 both round to 12.0, and the second one's offset stays.
    std::stable_sort(list.begin(), list.end(),
                     [](const Segment& a, const Segment& b) { return a.from < b.from; });
    std::vector<Segment> kept;
    for (const Segment& segment : list) {
        if (!kept.empty() && kept.back().from == segment.from) {
            kept.back() = segment;
        } else {
            kept.push_back(segment);
        }
    }
    // A segment from the very start is the base offset under another name.
    if (!kept.empty() && kept.front().from == 0) {
        // Starts that were negative or not finite became 0 above, so they end here too. A list
        // without a segment at 0 leaves the base offset as it was.
        offset = kept.front().offset;
        kept.erase(kept.begin());
    }
    segments = std::move(kept);
}

// Relies on ascending starts: the loop may stop at the first one still ahead. A time equal to a
// start already takes that segment's offset.
double DanmakuSource::offsetAt(double videoTime) const {
    double current = offset;
    for (const Segment& segment : segments) {
        if (videoTime < segment.from) {
            break;
        }
        current = segment.offset;
    }
    return current;
}

std::optional<double> DanmakuSource::videoTime(double time) const {
    if (segments.empty()) {
        return time + offset;
    }
    // Stretch i covers video times [from_i, from_{i+1}). A comment whose shifted time lands in
    // its own stretch belongs to it; the first such stretch wins when a scene was inserted
    // (two stretches take it), none when a scene was cut.
    for (size_t i = 0; i <= segments.size(); ++i) {
        // Stretch 0 uses the base offset and stretch i segment i - 1. With base 0 and a segment at
        // 60 of +10, a comment at 55 fits both (55 and 65) and gets 55; with -10, one at 65 fits
        // neither (65 and 55) and gets none.
        const double from = i == 0 ? -kOffsetLimit * 2 : segments[i - 1].from;
        const double until = i < segments.size() ? segments[i].from : INFINITY;
        const double shifted = time + (i == 0 ? offset : segments[i - 1].offset);
        if (shifted >= from && shifted < until) {
            return shifted;
        }
    }
    return std::nullopt;
}

QString DanmakuSource::offsetText(double seconds) {
    // The sign is chosen after rounding, so -0.04 reads "0.0 s" without a minus.
    const double value = clampOffset(seconds);
    const QString number = QString::number(std::abs(value), 'f', 1);
    if (value > 0) {
        return QStringLiteral("+%1 s").arg(number);
    }
    if (value < 0) {
        return QStringLiteral("\u2212%1 s").arg(number);
    }
    return QStringLiteral("0.0 s");
}

QString DanmakuSource::clockText(double seconds) {
    // Rounded before it is split, so 59.6 becomes 1:00 and not 0:60.
    const auto total = static_cast<qint64>(std::isfinite(seconds) ? std::max(0.0, std::round(seconds)) : 0);
    const qint64 hours = total / 3600;
    const qint64 minutes = total / 60 % 60;
    const qint64 rest = total % 60;
    if (hours > 0) {
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(rest, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
}

QString DanmakuSource::kindText(Kind kind) {
    switch (kind) {
        case Kind::episode:
            return tr("剧集");
        case Kind::besideVideo:
            return tr("视频旁的文件");
        case Kind::pickedFile:
            return tr("文件");
        case Kind::address:
            return tr("网址");
    }
    return {};
}

QString DanmakuSource::kindKey(Kind kind) {
    switch (kind) {
        case Kind::episode:
            return QStringLiteral("episode");
        case Kind::besideVideo:
            return QStringLiteral("beside");
        case Kind::pickedFile:
            return QStringLiteral("file");
        case Kind::address:
            return QStringLiteral("address");
    }
    return {};
}

// Searches through kindKey, so the keys are written in one place; a new kind must also join this
// list to be found.
std::optional<DanmakuSource::Kind> DanmakuSource::kindFromKey(const QString& key) {
    for (const Kind kind : {Kind::episode, Kind::besideVideo, Kind::pickedFile, Kind::address}) {
        if (kindKey(kind) == key) {
            return kind;
        }
    }
    return std::nullopt;
}

// Undoes the sign and unit of offsetText: "−1.5 s" gives -1.5. The value is not clamped or rounded
// here.
std::optional<double> DanmakuSource::offsetFromText(const QString& text) {
    QString plain = text.trimmed();
    plain.replace(QChar(0x2212), QLatin1Char('-'));
    if (plain.endsWith(QLatin1Char('s'), Qt::CaseInsensitive)) {
        plain.chop(1);
    }
    plain = plain.trimmed();
    if (plain.startsWith(QLatin1Char('+'))) {
        plain.remove(0, 1);
    }
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> DanmakuSource::clockFromText(const QString& text) {
    static const QRegularExpression clock(QStringLiteral(R"(^\s*(?:(?:(\d+):)?(\d+):)?(\d+(?:\.\d+)?)\s*$)"));
    const QRegularExpressionMatch match = clock.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    // A part left out is captured empty and counts as 0: "90" and "1:30" both give 90. Minutes may
    // pass 59, so "90:00" is 5400.
    const double seconds = match.captured(1).toDouble() * 3600 + match.captured(2).toDouble() * 60 +
                           match.captured(3).toDouble();
    if (!std::isfinite(seconds)) {
        return std::nullopt;
    }
    return seconds;
}

// One unreadable piece rejects the whole text, while blank pieces are skipped: an empty text gives
// an empty list, not a failure.
std::optional<std::vector<DanmakuSource::Segment>> DanmakuSource::segmentsFromText(const QString& text) {
    // The colon is required and a space must precede the offset: "1:30 起 -5" gives start 90,
    // offset -5.
    static const QRegularExpression part(
        QStringLiteral(R"(^\s*(?:(\d+):)?(\d+):(\d+(?:\.\d+)?)\s*(?:起)?\s+(.+)$)"));
    std::vector<Segment> segments;
    for (const QString& piece : text.split(QRegularExpression(QStringLiteral("[;；]")), Qt::SkipEmptyParts)) {
        if (piece.trimmed().isEmpty()) {
            continue;
        }
        const QRegularExpressionMatch match = part.match(piece);
        if (!match.hasMatch()) {
            return std::nullopt;
        }
        const std::optional<double> offset = offsetFromText(match.captured(4));
        if (!offset) {
            return std::nullopt;
        }
        const double from = match.captured(1).toDouble() * 3600 + match.captured(2).toDouble() * 60 +
                            match.captured(3).toDouble();
        segments.push_back({from, *offset});
    }
    return segments;
}

QString DanmakuSource::segmentsText(const std::vector<Segment>& segments) {
    QStringList parts;
    for (const Segment& segment : segments) {
        parts << QStringLiteral("%1 %2").arg(clockText(segment.from), offsetText(segment.offset));
    }
    return parts.join(QStringLiteral("; "));
}
