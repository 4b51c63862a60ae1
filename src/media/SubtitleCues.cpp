#include "media/SubtitleCues.h"

#include <QByteArrayView>
#include <QList>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// Whole digits, at most nine of them.
std::optional<double> parseDigits(QByteArrayView digits) {
    if (digits.isEmpty() || digits.size() > 9) {
        return std::nullopt;
    }
    double value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

// "[h:]mm:ss[,.]fff" (SubRip, WebVTT, whose cue settings may follow after a space) or
// "h:mm:ss.cc" (ASS): seconds, or none.
std::optional<double> parseTime(QByteArrayView text) {
    text = text.trimmed();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == ' ' || text[i] == '\t') {
            text = text.first(i);
            break;
        }
    }
    double fraction = 0;
    const qsizetype point = std::max(text.lastIndexOf(','), text.lastIndexOf('.'));
    if (point >= 0) {
        const QByteArrayView digits = text.sliced(point + 1);
        const std::optional<double> value = parseDigits(digits);
        if (!value) {
            return std::nullopt;
        }
        fraction = *value / std::pow(10.0, static_cast<double>(digits.size()));
        text = text.first(point);
    }
    double seconds = 0;
    int fields = 0;
    while (true) {
        const qsizetype colon = text.indexOf(':');
        const std::optional<double> value = parseDigits(colon < 0 ? text : text.first(colon));
        if (!value || ++fields > 3) {
            return std::nullopt;
        }
        seconds = seconds * 60 + *value;
        if (colon < 0) {
            break;
        }
        text = text.sliced(colon + 1);
    }
    if (fields < 2) {
        return std::nullopt;
    }
    return seconds + fraction;
}

void addSpan(std::vector<SubtitleCues::Span>& spans, std::optional<double> start, std::optional<double> end) {
    if (start && end && *start < *end && std::isfinite(*end)) {
        spans.emplace_back(*start, *end);
    }
}

// Where each named field of a script's Format line stands; those not named keep theirs.
void readFormat(const QByteArray& line, std::initializer_list<std::pair<const char*, qsizetype*>> fields) {
    const QList<QByteArray> names = line.mid(line.indexOf(':') + 1).split(',');
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QByteArray name = names[i].trimmed().toLower();
        for (const auto& [wanted, index] : fields) {
            if (name == wanted) {
                *index = i;
            }
        }
    }
}

// An alignment of the numeric keypad (ASS, and SSA's 1 to 3): whether it is at the bottom.
bool alignedAtBottom(int alignment) {
    return alignment >= 1 && alignment <= 3;
}

// Whether the line's override tags move it off the bottom: another alignment (\an, SSA's
// \a), or a place of its own (\pos, \move), as signs have. Nothing: as its style says.
std::optional<bool> taggedAtBottom(const QByteArray& text) {
    if (text.contains("\\pos(") || text.contains("\\move(")) {
        return false;
    }
    std::optional<bool> bottom;
    for (qsizetype at = text.indexOf("\\a"); at >= 0; at = text.indexOf("\\a", at + 2)) {
        qsizetype digits = at + 2;
        if (digits < text.size() && text[digits] == 'n') {
            ++digits;
        }
        qsizetype last = digits;
        while (last < text.size() && last - digits < 2 && text[last] >= '0' && text[last] <= '9') {
            ++last;
        }
        if (last > digits) {
            bottom = alignedAtBottom(text.mid(digits, last - digits).toInt());
        }
    }
    return bottom;
}

// The Dialogue lines of an ASS/SSA script that stand at the bottom of the picture, by their
// style's alignment and their own tags; found tells whether it had any Dialogue line.
void readScript(const QList<QByteArray>& lines, std::vector<SubtitleCues::Span>& spans, bool& found) {
    enum class Section { other, styles, events };
    Section section = Section::other;
    qsizetype styleName = 0;
    qsizetype styleAlignment = -1;
    // Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text, unless the
    // Format line says otherwise.
    qsizetype start = 1;
    qsizetype end = 2;
    qsizetype style = 3;
    qsizetype textField = 9;
    QSet<QByteArray> raised;  // styles whose lines stand above the bottom
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            const QByteArray name = line.toLower();
            section = name == "[events]"                                ? Section::events
                      : name == "[v4+ styles]" || name == "[v4 styles]" ? Section::styles
                                                                        : Section::other;
            continue;
        }
        if (line.startsWith("Format:")) {
            if (section == Section::styles) {
                readFormat(line, {{"name", &styleName}, {"alignment", &styleAlignment}});
            } else if (section == Section::events) {
                readFormat(line, {{"start", &start}, {"end", &end}, {"style", &style}, {"text", &textField}});
            }
            continue;
        }
        if (section == Section::styles && line.startsWith("Style:")) {
            const QList<QByteArray> fields = line.mid(6).split(',');
            if (styleAlignment >= 0 && styleAlignment < fields.size() && styleName < fields.size() &&
                !alignedAtBottom(fields[styleAlignment].trimmed().toInt())) {
                raised.insert(fields[styleName].trimmed());
            }
            continue;
        }
        if (section != Section::events || !line.startsWith("Dialogue:")) {
            continue;
        }
        // The text, last, may hold commas of its own.
        const QList<QByteArray> fields = line.mid(9).split(',');
        if (std::max(start, end) >= fields.size()) {
            continue;
        }
        found = true;
        const QByteArray text = textField < fields.size() ? fields.mid(textField).join(',') : QByteArray();
        const bool styledAtBottom = style >= fields.size() || !raised.contains(fields[style].trimmed());
        if (taggedAtBottom(text).value_or(styledAtBottom)) {
            addSpan(spans, parseTime(fields[start]), parseTime(fields[end]));
        }
    }
}

}  // namespace

std::optional<SubtitleCues> SubtitleCues::parse(const QByteArray& bytes) {
    if (bytes.size() > kLargestFile) {
        return std::nullopt;
    }
    QByteArray text = bytes;
    text.replace('\r', '\n');
    const QList<QByteArray> lines = text.split('\n');
    std::vector<Span> spans;
    bool found = false;
    const bool script = text.contains("[Events]") || text.contains("[Script Info]");
    if (script) {
        readScript(lines, spans, found);
    } else {
        for (const QByteArray& line : lines) {
            const qsizetype arrow = line.indexOf("-->");
            if (arrow >= 0) {
                addSpan(spans, parseTime(QByteArrayView(line).first(arrow)),
                        parseTime(QByteArrayView(line).sliced(arrow + 3)));
            }
        }
        found = !spans.empty();
    }
    if (!found) {
        return std::nullopt;
    }
    std::sort(spans.begin(), spans.end());
    std::vector<Span> merged;
    for (const Span& span : spans) {
        if (!merged.empty() && span.first <= merged.back().second) {
            merged.back().second = std::max(merged.back().second, span.second);
        } else {
            merged.push_back(span);
        }
    }
    return SubtitleCues(std::move(merged));
}

bool SubtitleCues::isShown(double seconds, double lead) const {
    // The first span that ends after the time.
    const auto it = std::upper_bound(spans_.begin(), spans_.end(), seconds,
                                     [](double t, const Span& span) { return t < span.second; });
    return it != spans_.end() && it->first <= seconds + lead;
}
