/*
 * Reads season, part, special and episode marks out of names with regular expressions. Both entry
 * points pass a pattern to firstCapture(), which finds the group that matched and has numberFrom()
 * turn it into an integer, whether written in Arabic digits or Chinese numerals. A mark that isn't
 * found leaves its field unset.
 */
#include "library/EpisodeName.h"

#include <QRegularExpression>

namespace {

// Chinese numerals up to 99 ("二", "十二", "二十五"), as season and episode marks use them.
std::optional<int> numberFrom(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (ok) {
        return value;
    }
    // A digit's position in this string is its value, so the order matters.
    static const QString digits = QStringLiteral("零一二三四五六七八九");
    int result = 0;
    int current = 0;
    for (const QChar c : text) {
        if (c == QChar(0x5341)) {  // 十
            // A ten without a digit before it counts once. "二十五" goes 2, then 20, then 20 + 5 =
            // 25; "十二" goes 10, then 10 + 2 = 12.
            result += (current == 0 ? 1 : current) * 10;
            current = 0;
        } else if (const qsizetype d = digits.indexOf(c); d >= 0) {
            current = static_cast<int>(d);
        } else {
            return std::nullopt;
        }
    }
    result += current;
    return result > 0 ? std::optional<int>(result) : std::nullopt;
}

// Makes a first season or part look like an unmarked one: "S01" and no mark at all both give an
// unset value.
std::optional<int> above1(std::optional<int> value) {
    return value && *value > 1 ? value : std::nullopt;
}

// Each alternative of a pattern has its own group, and those not taken are empty. For "Show Name
// 2nd Season" the season pattern leaves groups 1 and 2 empty and captures "2" in group 3. A new
// alternative therefore needs exactly one capturing group, around its number.
std::optional<int> firstCapture(const QRegularExpression& pattern, const QString& text) {
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    for (int i = 1; i <= match.lastCapturedIndex(); ++i) {
        if (!match.captured(i).isEmpty()) {
            return numberFrom(match.captured(i));
        }
    }
    return std::nullopt;
}

}  // namespace

EpisodeName EpisodeName::fromFileName(const QString& fileName) {
    // The short form needs a non-alphanumeric character or the start before the S, so "S02E05"
    // gives 2 but the end of "DTS2" gives nothing.
    static const QRegularExpression season(
        QStringLiteral(R"((?:^|[^A-Za-z0-9])S(\d{1,2})(?:E\d+|[^A-Za-z0-9]|$))"
                       R"(|Season[ ._]?(\d{1,2})|(\d)(?:st|nd|rd|th)[ ._]Season)"
                       R"(|第([0-9一二三四五六七八九十]{1,3})季)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression part(
        QStringLiteral(
            R"((?:Part|Cour)[ ._]?(\d)|(\d)(?:st|nd|rd|th)[ ._]Cour|第([0-9一二三四五六七八九十])部分)"),
        QRegularExpression::CaseInsensitiveOption);
    // Letters may not touch the Latin marks, which keeps a title such as "SPY" from counting as a
    // special.
    static const QRegularExpression special(
        QStringLiteral(
            R"((?:^|[^A-Za-z])(?:SP|OVA|OAD|Specials?)(?:[ ._-]?\d{1,2})?(?:[^A-Za-z]|$)|特别篇|特典|番外)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression specialNumber(QStringLiteral(R"((?:SP|OVA|OAD|Special)[ ._-]?(\d{1,2}))"),
                                                  QRegularExpression::CaseInsensitiveOption);
    EpisodeName name;
    name.season = above1(firstCapture(season, fileName));
    name.part = above1(firstCapture(part, fileName));
    name.special = special.match(fileName).hasMatch();
    if (name.special) {
        // Read only for specials, since this pattern has no such boundaries; "Show Name OVA" is
        // special with no episode number.
        name.episode = firstCapture(specialNumber, fileName);
    }
    return name;
}

EpisodeName EpisodeName::fromEpisodeTitle(const QString& episodeTitle) {
    // Anchored at the start, so numbers later in a title are ignored. A bare number must end
    // within four digits: "12 Name" gives 12, "20000 Name" nothing.
    static const QRegularExpression numbered(
        QStringLiteral(
            R"(^\s*(?:第\s*([0-9一二三四五六七八九十]{1,4})\s*[话話集回]|Episode\s*(\d{1,4})|EP?\.?\s*(\d{1,4})|(\d{1,4})(?:\D|$)))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression special(
        QStringLiteral(R"(^\s*(?:SP|OVA|OAD|Special|特别篇|特典|番外)\s*(\d{1,3})?)"),
        QRegularExpression::CaseInsensitiveOption);
    EpisodeName name;
    if (const QRegularExpressionMatch match = special.match(episodeTitle); match.hasMatch()) {
        name.special = true;
        if (!match.captured(1).isEmpty()) {
            name.episode = match.captured(1).toInt();
        }
        return name;
    }
    name.episode = firstCapture(numbered, episodeTitle);
    return name;
}
