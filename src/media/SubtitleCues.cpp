#include "media/SubtitleCues.h"

#include <QByteArrayView>
#include <QList>
#include <algorithm>
#include <cmath>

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

// The Dialogue lines of an ASS/SSA script.
void readScript(const QList<QByteArray>& lines, std::vector<SubtitleCues::Span>& spans) {
    // Marked/Layer, Start, End, … unless the Format line says otherwise.
    qsizetype startField = 1;
    qsizetype endField = 2;
    bool inEvents = false;
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            inEvents = line.compare("[Events]", Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inEvents) {
            continue;
        }
        if (line.startsWith("Format:")) {
            const QList<QByteArray> names = line.mid(7).split(',');
            for (qsizetype i = 0; i < names.size(); ++i) {
                const QByteArray name = names[i].trimmed().toLower();
                if (name == "start") {
                    startField = i;
                } else if (name == "end") {
                    endField = i;
                }
            }
        } else if (line.startsWith("Dialogue:")) {
            // The text, last, may hold commas of its own: only the fields before it count.
            const QList<QByteArray> fields = line.mid(9).split(',');
            if (std::max(startField, endField) < fields.size()) {
                addSpan(spans, parseTime(fields[startField]), parseTime(fields[endField]));
            }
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
    const bool script = text.contains("[Events]") || text.contains("[Script Info]");
    if (script) {
        readScript(lines, spans);
    } else {
        for (const QByteArray& line : lines) {
            const qsizetype arrow = line.indexOf("-->");
            if (arrow >= 0) {
                addSpan(spans, parseTime(QByteArrayView(line).first(arrow)),
                        parseTime(QByteArrayView(line).sliced(arrow + 3)));
            }
        }
    }
    if (spans.empty()) {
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
