/*
 * Reads the fields of a comment out of comma-separated text. applyP() splits it and sends the
 * number parts through strict readers, then modeFromCode() or colorFromCode(); a part that is no
 * number falls back to a default rather than failing.
 */
#include "danmaku/Comment.h"

#include <QRegularExpression>
#include <optional>

namespace {

// Plain ASCII decimal text only: no blanks, no "inf", "nan" or hexadecimal forms.
std::optional<double> decimalNumber(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!pattern.match(text).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    // An overflow such as "1e999" matches the pattern but fails to convert, and so gives nothing.
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<qint64> decimalInteger(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(text).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

}  // namespace

Comment::Mode Comment::modeFromCode(qint64 code) {
    switch (code) {
        case 4:
            return Mode::bottom;
        case 5:
            return Mode::top;
        default:
            return Mode::normal;
    }
}

QColor Comment::colorFromCode(qint64 code) {
    const int red = static_cast<int>((code >> 16) & 0xFF);
    const int green = static_cast<int>((code >> 8) & 0xFF);
    const int blue = static_cast<int>(code & 0xFF);
    return QColor::fromRgbF(red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f);
}

void Comment::applyP(const QString& pText) {
    const QStringList parts = pText.split(QLatin1Char(','));
    // split() gives at least one part even for empty text, so at(0) exists; the time is then 0.
    time = decimalNumber(parts.at(0)).value_or(0);
    if (parts.size() >= 2) {
        mode = modeFromCode(decimalInteger(parts.at(1)).value_or(1));
    }
    if (parts.size() >= 3) {
        // An unreadable colour becomes black, while a missing one keeps the value already held.
        color = colorFromCode(decimalInteger(parts.at(2)).value_or(0));
    }
    if (parts.size() >= 4) {
        const QStringList sender = parts.at(3).split(QLatin1Char(']'));
        // "[a]b" splits into "[a" and "b", giving source "a" and user "b"; with no "]" or more
        // than one, both fields stay as they were.
        if (sender.size() == 2) {
            source = QString(sender.at(0)).remove(QLatin1Char('['));
            userId = sender.at(1);
        }
    }
}
