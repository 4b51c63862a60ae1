/*
 * Builds a screenshot's file name from any title and a time, as pure text work that never looks at
 * the disk. baseName joins the cleaned title and the time, and fileName adds the extension for a
 * given attempt, so finding a free name is left to the caller. The cleaning filters characters
 * first, then strips the front, cuts to length and strips the end, each step relying on the one
 * before.
 */
#include "session/ScreenshotName.h"

#include <cmath>

namespace {

bool refused(QChar c) {
    // What a path separates with, and what FAT, NTFS and SMB shares do not take.
    static const QString kRefused = QStringLiteral("/\\:*?\"<>|");
    return kRefused.contains(c);
}

bool invisible(QChar c) {
    switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_NotAssigned:
        case QChar::Other_PrivateUse:
            return true;
        default:
            return false;
    }
}

}  // namespace

QString ScreenshotName::safeTitle(const QString& title) {
    QString safe;
    safe.reserve(title.size());
    bool space = false;
    for (qsizetype i = 0; i < title.size(); ++i) {
        const QChar c = title.at(i);
        // A pair is judged by its combined code point, because each half alone has only the
        // surrogate category.
        if (c.isHighSurrogate() && i + 1 < title.size() && title.at(i + 1).isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, title.at(i + 1));
            ++i;
            const QChar::Category category = QChar::category(code);
            if (category == QChar::Other_Format || category == QChar::Other_PrivateUse ||
                category == QChar::Other_NotAssigned) {
                continue;
            }
            if (space) safe += QLatin1Char(' ');
            space = false;
            safe += c;
            // The index already stands on the low half, while c still holds the high one.
            safe += title.at(i);
            continue;
        }
        if (c.isSurrogate()) continue;  // a lone half names no character
        // Tested before invisible(): tabs and line feeds are control characters too, and would
        // vanish there instead of separating words.
        if (c.isSpace()) {
            // The space is only owed until a kept character follows, so runs collapse and none is
            // written at either end: "  a \t b" becomes "a b".
            space = !safe.isEmpty();
            continue;
        }
        if (invisible(c)) continue;
        if (space) safe += QLatin1Char(' ');
        space = false;
        safe += refused(c) ? QLatin1Char('_') : c;
    }
    // Dots first would hide the file, or make it "." or ".."; dots and spaces last are dropped
    // by other systems.
    qsizetype start = 0;
    // Separators are underscores by now, so "../../x" arrives as ".._.._x" and leaves as "_.._x".
    while (start < safe.size() && (safe.at(start) == QLatin1Char('.') || safe.at(start) == QLatin1Char(' ')))
        ++start;
    safe = safe.mid(start);
    // Cut to the byte budget, never inside a surrogate pair.
    qsizetype bytes = 0;
    // Counts UTF-16 units, while the budget counts UTF-8 bytes. Of characters taking three bytes
    // each, 66 fit (198 bytes), as a 67th would make 201.
    qsizetype kept = 0;
    while (kept < safe.size()) {
        const qsizetype width = safe.at(kept).isHighSurrogate() && kept + 1 < safe.size() ? 2 : 1;
        const qsizetype more = safe.mid(kept, width).toUtf8().size();
        if (bytes + more > kMostTitleBytes) break;
        bytes += more;
        kept += width;
    }
    safe.truncate(kept);
    // Runs after the cut, which may have left a dot or space at the end.
    while (!safe.isEmpty() && (safe.back() == QLatin1Char('.') || safe.back() == QLatin1Char(' ')))
        safe.chop(1);
    return safe.isEmpty() ? QStringLiteral("Tovalu") : safe;
}

QString ScreenshotName::timeText(double seconds) {
    // Must precede the cast, which is undefined for NaN and infinity.
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    const long long whole = static_cast<long long>(std::floor(seconds));
    // 3725.9 s is cut to 3725 and gives "01.02.05". Hours do not wrap at a day.
    return QString::asprintf("%02lld.%02lld.%02lld", whole / 3600, (whole / 60) % 60, whole % 60);
}

QString ScreenshotName::baseName(const QString& title, double seconds) {
    return safeTitle(title) + QLatin1Char(' ') + timeText(seconds);
}

QString ScreenshotName::fileName(const QString& baseName, int attempt) {
    if (attempt <= 1) return baseName + QStringLiteral(".png");
    return QStringLiteral("%1 (%2).png").arg(baseName).arg(attempt);
}
