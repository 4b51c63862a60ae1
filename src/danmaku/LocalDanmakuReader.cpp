#include "danmaku/LocalDanmakuReader.h"

#include <charconv>
#include <cstring>
#include <pugixml.hpp>
#include <utility>

#include "support/TvlCategory.h"

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The field of "p" that names the sender, when a file has it.
constexpr int kUserField = 6;

// The same options as TvlCategory::dictionaryWithXML, so both readers see the same text.
constexpr unsigned kParseOptions = pugi::parse_default & ~pugi::parse_doctype;

// Plain ASCII decimal only: an optional sign, digits with an optional fraction, an optional
// exponent. No blanks, "inf", "nan" or hexadecimal forms.
std::optional<double> decimalNumber(std::string_view text) {
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    size_t digits = 0;
    size_t fractionDigits = 0;
    quint64 significand = 0;
    while (i < text.size() && isDigit(text[i])) {
        significand = significand * 10 + static_cast<quint64>(text[i] - '0');
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            significand = significand * 10 + static_cast<quint64>(text[i] - '0');
            ++i;
            ++digits;
            ++fractionDigits;
        }
    }
    if (digits == 0) {
        return std::nullopt;
    }
    bool exponent = false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        exponent = true;
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        size_t exponentDigits = 0;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0) {
            return std::nullopt;
        }
    }
    if (i != text.size()) {
        return std::nullopt;
    }
    // Up to 15 digits and no exponent (every time in a danmaku file): the significand and
    // the power of ten are exact doubles, so one division rounds exactly as a full
    // conversion would.
    if (!exponent && digits <= 15) {
        static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const double value = static_cast<double>(significand) / kPowers[fractionDigits];
        return negative ? -value : value;
    }
    const size_t from = text.front() == '+' ? 1 : 0;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data() + from, text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<qint64> decimalInteger(std::string_view text) {
    size_t i = !text.empty() && (text.front() == '+' || text.front() == '-') ? 1 : 0;
    const bool negative = i == 1 && text.front() == '-';
    if (i == text.size() || text.size() - i > 18) {
        // Empty, or long enough to overflow: the careful way.
        qint64 value = 0;
        const size_t from = !text.empty() && text.front() == '+' ? 1 : 0;
        if (text.size() == from || (from == 1 && text[1] == '-')) {
            return std::nullopt;
        }
        const auto [end, ec] = std::from_chars(text.data() + from, text.data() + text.size(), value, 10);
        if (ec != std::errc() || end != text.data() + text.size()) {
            return std::nullopt;
        }
        return value;
    }
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i])) {
            return std::nullopt;
        }
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

}  // namespace

QColor LocalDanmakuReader::colorOf(qint64 code) {
    // What Comment::colorFromCode gives (each 8-bit channel widened to 16 bits), without
    // going through floating point.
    return QColor(static_cast<int>((code >> 16) & 0xFF), static_cast<int>((code >> 8) & 0xFF),
                  static_cast<int>(code & 0xFF));
}

std::optional<Comment> LocalDanmakuReader::commentFromEntry(std::string_view p, QString message) {
    if (message.isEmpty()) {
        return std::nullopt;
    }
    // The first four fields and the sender's (the seventh); the others are not read.
    std::string_view fields[kUserField + 1];
    int found = 0;
    size_t start = 0;
    for (size_t i = 0; i <= p.size() && found <= kUserField; ++i) {
        if (i == p.size() || p[i] == ',') {
            fields[found++] = p.substr(start, i - start);
            start = i + 1;
        }
    }
    if (found < 4) {
        return std::nullopt;
    }
    // A copy of a blank entry: cheaper than making one, whose colour goes through floats.
    static const Comment blank;
    Comment comment(blank);
    comment.time = decimalNumber(fields[0]).value_or(0);
    comment.mode =
        Comment::modeFromCode(decimalInteger(fields[1]).value_or(static_cast<qint64>(Comment::Mode::normal)));
    // Files use few colours, mostly white: remember those seen lately.
    struct Remembered {
        qint64 code = -1;
        QColor color;
    };
    thread_local Remembered remembered[64];
    const qint64 code = decimalInteger(fields[3]).value_or(0);
    Remembered& slot = remembered[static_cast<quint64>(code) % 64];
    if (slot.code != code) {
        slot.code = code;
        slot.color = colorOf(code);
    }
    comment.color = slot.color;
    comment.message = std::move(message);
    if (found > kUserField && !fields[kUserField].empty()) {
        comment.userId =
            QString::fromUtf8(fields[kUserField].data(), static_cast<qsizetype>(fields[kUserField].size()));
    }
    return comment;
}

std::optional<std::vector<Comment>> LocalDanmakuReader::commentsFromXML(QByteArray bytes) {
    std::vector<Comment> comments;
    if (!readXML(std::move(bytes),
                 [&comments](Comment&& comment) { comments.push_back(std::move(comment)); })) {
        return std::nullopt;
    }
    return comments;
}

bool LocalDanmakuReader::readXML(QByteArray bytes, const std::function<void(Comment&&)>& sink) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer_inplace(
        bytes.data(), static_cast<size_t>(bytes.size()), kParseOptions, pugi::encoding_auto);
    if (!parsed) {
        return false;
    }
    const pugi::xml_node root = doc.document_element();
    if (!root) {
        return false;
    }
    QByteArray joined;
    for (pugi::xml_node d = root.child("d"); d; d = d.next_sibling("d")) {
        // As in the dictionary: the last "p" attribute counts, and a child element named
        // "p" turns "p" into a list, which is no text.
        const char* p = nullptr;
        for (pugi::xml_attribute attribute = d.first_attribute(); attribute;
             attribute = attribute.next_attribute()) {
            if (std::strcmp(attribute.name(), "p") == 0) {
                p = attribute.value();
            }
        }
        if (!p) {
            continue;
        }
        // The element's own text: its text and CDATA children, joined.
        const char* single = nullptr;
        int pieces = 0;
        bool childP = false;
        joined.clear();
        for (pugi::xml_node child = d.first_child(); child; child = child.next_sibling()) {
            const pugi::xml_node_type type = child.type();
            if (type == pugi::node_pcdata || type == pugi::node_cdata) {
                if (pieces == 1) {
                    joined = single;
                }
                if (pieces >= 1) {
                    joined += child.value();
                } else {
                    single = child.value();
                }
                ++pieces;
            } else if (type == pugi::node_element && std::strcmp(child.name(), "p") == 0) {
                childP = true;
                break;
            }
        }
        if (childP || pieces == 0) {
            continue;
        }
        QString message = pieces == 1 ? QString::fromUtf8(single, static_cast<qsizetype>(std::strlen(single)))
                                      : QString::fromUtf8(joined);
        if (auto comment = commentFromEntry(std::string_view(p), std::move(message))) {
            sink(std::move(*comment));
        }
    }
    return true;
}

std::vector<Comment> LocalDanmakuReader::commentsFromDictionary(const QVariantMap& root) {
    std::vector<Comment> comments;
    const QVariant entries = root.value(QStringLiteral("d"));
    if (entries.typeId() != QMetaType::QVariantList) {
        return comments;
    }
    const QVariantList list = entries.toList();
    comments.reserve(static_cast<size_t>(list.size()));
    for (const QVariant& entry : list) {
        if (entry.typeId() != QMetaType::QVariantMap) {
            continue;
        }
        const QVariantMap map = entry.toMap();
        const QVariant p = map.value(QStringLiteral("p"));
        if (p.typeId() != QMetaType::QString) {
            continue;
        }
        const QByteArray pBytes = p.toString().toUtf8();
        if (auto comment =
                commentFromEntry(std::string_view(pBytes.constData(), static_cast<size_t>(pBytes.size())),
                                 map.value(QStringLiteral("_text")).toString())) {
            comments.push_back(std::move(*comment));
        }
    }
    return comments;
}
