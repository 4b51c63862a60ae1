/*
 * Reads a show's name and an episode number out of a file name. parse strips folder and extension,
 * evens out brackets and separators, cuts the text into bracketed and free segments, and reads
 * each kind by its own rules. The first episode found is kept, and so is the first name once a
 * leading group is dropped: "[Group] Show Name - 05 [1080p].mkv" gives "Show Name" and 5. The
 * patterns are shared by the helpers through a cache that each thread has for itself.
 */
#include "files/ReleaseName.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {

using Pattern = QRegularExpression;

// The key is the address of the text alone, so the text must outlive the thread's use of it, and
// one literal must not be asked for with different options: the first pattern compiled would
// answer both. Use the reference at once, since a later insertion may move the entries.
const Pattern& pattern(const char* text, Pattern::PatternOptions options = Pattern::CaseInsensitiveOption) {
    // Callers pass literals: each is compiled once, on first use.
    static thread_local QHash<const char*, Pattern> compiled;
    auto found = compiled.find(text);
    if (found == compiled.end()) {
        found = compiled.insert(
            text, Pattern(QString::fromUtf8(text), options | Pattern::UseUnicodePropertiesOption));
    }
    return *found;
}

bool matches(const QString& word, const char* text,
             Pattern::PatternOptions options = Pattern::CaseInsensitiveOption) {
    return pattern(text, options).match(word).hasMatch();
}

// "5", "05", "五", "十二", "一百零五".
std::optional<int> numberValue(const QString& text) {
    bool ok = false;
    const int plain = text.toInt(&ok);
    if (ok) {
        return plain;
    }
    static const QString kDigits = QStringLiteral("零一二三四五六七八九");
    int total = 0;
    int current = 0;
    // A digit waits in current until 十 or 百 multiplies it into total; a unit with no digit before
    // it counts as one. "十二" is 10 + 2; "一百零五" is 100, then 零 sets current to 0 and 五 to 5, which
    // makes 105.
    for (const QChar c : text) {
        const qsizetype digit = kDigits.indexOf(c);
        if (digit >= 0) {
            current = static_cast<int>(digit);
        } else if (c == u'〇') {
            current = 0;
        } else if (c == u'两') {
            current = 2;
        } else if (c == u'十') {
            total += (current ? current : 1) * 10;
            current = 0;
        } else if (c == u'百') {
            total += (current ? current : 1) * 100;
            current = 0;
        } else {
            return std::nullopt;
        }
    }
    return total + current;
}

// Covers 1900 to 2099, so "1080" is still a possible episode number.
bool isYear(const QString& word) {
    return matches(word, "^(19|20)\\d\\d$");
}

// A bare episode number: "05", "05v2". Four digits that read as a year are a year.
std::optional<int> bareEpisode(const QString& word) {
    const QRegularExpressionMatch match = pattern("^(\\d{1,4})(?:v\\d{1,2})?$").match(word);
    if (!match.hasMatch() || isYear(word)) {
        return std::nullopt;
    }
    return match.captured(1).toInt();
}

// A word that says by itself that it is an episode: "S02E05", "EP05", "E05", "#05", "第05话".
std::optional<int> markedEpisode(const QString& word) {
    // Each pattern must fit the whole word, and only the episode is captured: "S02E05" and
    // "EP05v2" both give 5.
    for (const char* text :
         {"^S\\d{1,2}E(\\d{1,4})(?:v\\d{1,2})?$", "^EP?\\.?(\\d{1,4})(?:v\\d{1,2})?$", "^#(\\d{1,4})$"}) {
        const QRegularExpressionMatch match = pattern(text).match(word);
        if (match.hasMatch()) {
            return match.captured(1).toInt();
        }
    }
    const QRegularExpressionMatch match =
        pattern("^第\\s*([0-9零〇一二两三四五六七八九十百]+)\\s*[话話集回]$").match(word);
    if (match.hasMatch()) {
        return numberValue(match.captured(1));
    }
    return std::nullopt;
}

bool isSeasonMarker(const QString& word) {
    return matches(word, "^S\\d{1,2}$");
}

bool isTagWord(const QString& word) {
    static const QSet<QString> kTags = {
        "4k",      "8k",    "uhd",    "fhd",    "hevc",   "avc",       "av1",        "vp9",      "aac",
        "flac",    "ac3",   "eac3",   "dts",    "ddp",    "ddp5",      "truehd",     "opus",     "mp3",
        "mp4",     "mkv",   "avi",    "bd",     "bdrip",  "bdremux",   "remux",      "bluray",   "blu-ray",
        "bdmv",    "web",   "web-dl", "webdl",  "webrip", "web-rip",   "dvd",        "dvdrip",   "hdtv",
        "hdtvrip", "tvrip", "raw",    "repack", "proper", "chs",       "cht",        "gb",       "big5",
        "jpn",     "jp",    "eng",    "sc",     "tc",     "multi-sub", "dual-audio", "multisub", "hdr",
        "hdr10",   "x264",  "x265",   "h264",   "h265",   "hi10",      "hi10p",      "ma10p",    "yuv420p10"};
    static const QStringList kChineseTags = {"简体", "简中", "简日", "简繁", "繁体", "繁體", "繁中",
                                             "繁日", "字幕", "双语", "雙語", "内封", "內封", "内嵌",
                                             "外挂", "招募", "新番", "中字", "生肉"};
    if (kTags.contains(word.toLower())) {
        return true;
    }
    // Uppercase only: "End" and "Fin" also begin titles.
    if (word == u"END" || word == u"FIN" || word == u"完" || word == u"完结" || word == u"完結" ||
        word == u"简" || word == u"繁") {
        return true;
    }
    // The last pattern takes eight hex digits, the form of a checksum in a file name; a date
    // written "20121005" fits it and counts as a tag as well.
    if (matches(word, "^\\d{3,4}[pi]$") || matches(word, "^\\d{3,4}[x×]\\d{3,4}$") ||
        matches(word, "^[xh]\\.?26[45]$") || matches(word, "^\\d{1,2}-?bits?$") ||
        matches(word, "^[0-9a-f]{8}$")) {
        return true;
    }
    // Looked for anywhere in the word, because Chinese tags are written without spaces between
    // them, as in "简体内嵌".
    for (const QString& tag : kChineseTags) {
        if (word.contains(tag)) {
            return true;
        }
    }
    return false;
}

// A tag, or a word made of tags joined by dashes and pluses ("HEVC-10bit", "AVC+AAC").
bool isTag(const QString& word) {
    if (isTagWord(word)) {
        return true;
    }
    const QStringList parts = word.split(pattern("[-+&,]"), Qt::SkipEmptyParts);
    if (parts.size() < 2) {
        return false;
    }
    // One part that is a tag is enough to make the whole word one, so "Foo-BD" does not end up in
    // a name.
    for (const QString& part : parts) {
        if (isTagWord(part)) {
            return true;
        }
    }
    return false;
}

// Strips separators from the edges only: "Show Name -" becomes "Show Name", while the slash in
// "Fate/Zero" stays. Text made of nothing but separators comes out empty, which callers take as no
// name.
QString trimmedName(QString text) {
    text = text.simplified();
    static const QString kEdges = QStringLiteral(" -_~:,.|/");
    while (!text.isEmpty() && kEdges.contains(text.back())) {
        text.chop(1);
    }
    while (!text.isEmpty() && kEdges.contains(text.front())) {
        text.remove(0, 1);
    }
    return text;
}

QString stemOf(const QString& fileName) {
    // A name never holds a slash: anything before one is a folder.
    QString name = fileName.section(QLatin1Char('/'), -1);
    // A dot in first place starts no extension, so ".mkv" keeps its whole name.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // An extension has a letter in it: "Show.Name.05" keeps its episode.
    if (dot > 0 && matches(name.mid(dot + 1), "^(?=.*[a-z])[a-z0-9]{1,5}$")) {
        name.truncate(dot);
    }
    return name;
}

// The order of steps matters. Brackets take the forms segmentsOf looks for, and underscores become
// spaces before the test for dots, so "A_B.C" keeps its dot. The spaces around "第05话" are added
// last, since earlier they would make a dotted name look as if it already had spaces.
QString normalised(QString text) {
    text.replace(u'【', u'[').replace(u'】', u']').replace(u'（', u'(').replace(u'）', u')');
    text.replace(QChar(0x3000), u' ').replace(u'_', u' ');
    // Decorations such as "★10月新番★" say nothing about the show.
    text.replace(pattern("★[^★]*★"), QStringLiteral(" "));
    text.replace(pattern("☆[^☆]*☆"), QStringLiteral(" "));
    if (!text.contains(u' ') && text.contains(u'.')) {
        // Dots for spaces; "H.264" is one word.
        text.replace(pattern("\\b([hx])\\.(26[45])\\b"), QStringLiteral("\\1\\2"));
        text.replace(u'.', u' ');
    }
    // "番名第05话" names the episode without a space before it.
    text.replace(pattern("(第\\s*[0-9零〇一二两三四五六七八九十百]+\\s*[话話集回])"),
                 QStringLiteral(" \\1 "));
    return text;
}

struct Segment {
    QString text;
    bool bracketed = false;
};

// Text in [] or () becomes a segment of its own; an unclosed bracket stays text.
QList<Segment> segmentsOf(const QString& text) {
    QList<Segment> segments;
    QString free;
    qsizetype at = 0;
    while (at < text.size()) {
        const QChar c = text[at];
        const QChar close = c == u'[' ? u']' : c == u'(' ? u')' : QChar();
        // The first closing bracket ends the segment, so brackets do not nest: "[A [B] C]" gives
        // "A [B" in brackets and "C]" as free text.
        const qsizetype end = close.isNull() ? -1 : text.indexOf(close, at + 1);
        if (end < 0) {
            free += c;
            ++at;
            continue;
        }
        // Flushes the text before the bracket, so that segments stay in the order of the file
        // name; parse relies on this to know a leading bracket.
        if (!free.trimmed().isEmpty()) {
            segments.append({free, false});
        }
        free.clear();
        segments.append({text.mid(at + 1, end - at - 1).trimmed(), true});
        at = end + 1;
    }
    if (!free.trimmed().isEmpty()) {
        segments.append({free, false});
    }
    return segments;
}

struct Reading {
    QString name;  // empty when the segment names nothing
    std::optional<int> episode;
};

Reading readBracket(const QString& content) {
    const QRegularExpressionMatch number =
        pattern("^(\\d{1,4})(?:v\\d{1,2})?(?:\\s*(?:END|Fin|完|完结|完結))?$").match(content);
    // "[05v2]" gives 5 and "[12END]" gives 12, but "[2012]" is left to the checks below, which
    // discard it as a year.
    if (number.hasMatch() && !isYear(content)) {
        return {{}, number.captured(1).toInt()};
    }
    const QStringList words = content.split(pattern("\\s+"), Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        return {};
    }
    // Asked before the tags are, so that "[第05话 1080p]" still gives its episode.
    if (const std::optional<int> episode = markedEpisode(words.front())) {
        return {{}, episode};
    }
    // A single tag or year rules out the whole bracket as a name.
    for (const QString& word : words) {
        if (isTag(word) || isYear(word)) {
            return {};
        }
    }
    // "[中文名 / Romaji Name]": the first of the names.
    return {trimmedName(content.section(pattern("\\s+[/／|]\\s+|／"), 0, 0)), std::nullopt};
}

Reading readFreeText(const QString& text) {
    const QStringList words = text.split(pattern("\\s+"), Qt::SkipEmptyParts);
    QStringList name;
    bool nameEnded = false;
    bool tagSeen = false;
    // The last bare number after some name and before any tag, with the name before it.
    std::optional<int> bare;
    qsizetype nameBeforeBare = 0;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        const QString next = i + 1 < words.size() ? words[i + 1] : QString();
        std::optional<int> episode = markedEpisode(word);
        // A dash counts only with an episode number after it. In "Show - Second Part" it is an
        // ordinary word and stays in the name.
        if (!episode && (word == u"-" || word == u"–" || word == u"~") && !next.isEmpty()) {
            episode = bareEpisode(next);
        }
        // The mark and its number may be two words, as in "EP 05".
        if (!episode && matches(word, "^EP?\\.?$") && !next.isEmpty()) {
            episode = bareEpisode(next);
        }
        if (episode) {
            // What follows is the episode's own title and the tags.
            return {trimmedName(name.join(u' ')), episode};
        }
        if (isTag(word)) {
            // After a tag, bare numbers no longer count either: "Show 1080p 05" has no episode.
            nameEnded = tagSeen = true;
        } else if (isYear(word) || isSeasonMarker(word)) {
            // Ends the name but still lets a bare number follow: "Show 2012 05" gives "Show" and
            // 5.
            nameEnded = true;
        } else if (const std::optional<int> number = bareEpisode(word);
                   number && !name.isEmpty() && !tagSeen) {
            // The number also goes into the name, in case a later one turns out to be the episode:
            // "Show 2 05" ends as "Show 2" and 5. A number with no name before it does not get
            // here, so "86 05" is the show "86", episode 5.
            bare = number;
            nameBeforeBare = name.size();
            name.append(word);
        } else if (!nameEnded) {
            name.append(word);
        }
    }
    if (bare) {
        return {trimmedName(name.mid(0, nameBeforeBare).join(u' ')), bare};
    }
    return {trimmedName(name.join(u' ')), std::nullopt};
}

}  // namespace

ReleaseName ReleaseName::parse(const QString& fileName) {
    const QString stem = stemOf(fileName);
    const QList<Segment> segments = segmentsOf(normalised(stem));

    ReleaseName result;
    QStringList names;
    bool leadingGroup = false;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const Reading reading =
            segments[i].bracketed ? readBracket(segments[i].text) : readFreeText(segments[i].text);
        // An episode found earlier stands: in "Show - 05 [06]" it is 5.
        if (!result.episode) {
            result.episode = reading.episode;
        }
        if (!reading.name.isEmpty()) {
            names.append(reading.name);
            // Set only when the very first segment is a bracket that gave a name, so the tags in
            // "[1080p] Show" are not taken for a group.
            leadingGroup = leadingGroup || (i == 0 && segments[i].bracketed);
        }
    }
    // A leading bracket is the release group whenever something else names the show.
    if (leadingGroup && names.size() > 1) {
        // In "[Show Name][05]" the bracket is the only name, so it is kept.
        names.removeFirst();
    }
    // "S01E05.mkv" has an episode but no name, and so the whole stem serves as the name.
    result.animeName = names.isEmpty() ? trimmedName(normalised(stem)) : names.front();
    // A stem of separators only, such as "--", is trimmed to nothing; it is then shown as it
    // stands.
    if (result.animeName.isEmpty()) {
        result.animeName = stem.trimmed();
    }
    return result;
}
