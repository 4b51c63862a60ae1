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

// The same options as TvlCategory::dictionaryWithXML, so both readers see the same text.
constexpr unsigned kParseOptions = pugi::parse_default & ~pugi::parse_doctype;

// Plain ASCII decimal only: an optional sign, digits with an optional fraction, an optional
// exponent. No blanks, "inf", "nan" or hexadecimal forms.
std::optional<double> decimalNumber(std::string_view text) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        return std::nullopt;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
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
    const size_t from = text.front() == '+' ? 1 : 0;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data() + from, text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<qint64> decimalInteger(std::string_view text) {
    const size_t from = !text.empty() && text.front() == '+' ? 1 : 0;
    if (text.size() == from || (from == 1 && text.size() > 1 && text[1] == '-')) {
        return std::nullopt;
    }
    qint64 value = 0;
    const auto [end, ec] = std::from_chars(text.data() + from, text.data() + text.size(), value, 10);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<Comment> LocalDanmakuReader::commentFromEntry(std::string_view p, QString message) {
    if (message.isEmpty()) {
        return std::nullopt;
    }
    std::string_view fields[4];
    size_t start = 0;
    for (int index = 0; index < 4; ++index) {
        if (start > p.size()) {
            return std::nullopt;  // fewer than four fields
        }
        const size_t comma = p.find(',', start);
        const size_t end = comma == std::string_view::npos ? p.size() : comma;
        fields[index] = p.substr(start, end - start);
        start = comma == std::string_view::npos ? p.size() + 1 : comma + 1;
    }
    Comment comment;
    comment.time = decimalNumber(fields[0]).value_or(0);
    comment.mode =
        Comment::modeFromCode(decimalInteger(fields[1]).value_or(static_cast<qint64>(Comment::Mode::normal)));
    comment.color = Comment::colorFromCode(decimalInteger(fields[3]).value_or(0));
    comment.message = std::move(message);
    return comment;
}

std::optional<std::vector<Comment>> LocalDanmakuReader::commentsFromXML(QByteArray bytes) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer_inplace(
        bytes.data(), static_cast<size_t>(bytes.size()), kParseOptions, pugi::encoding_auto);
    if (!parsed) {
        return std::nullopt;
    }
    const pugi::xml_node root = doc.document_element();
    if (!root) {
        return std::nullopt;
    }
    size_t count = 0;
    for (pugi::xml_node d = root.child("d"); d; d = d.next_sibling("d")) {
        ++count;
    }
    std::vector<Comment> comments;
    comments.reserve(count);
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
            comments.push_back(std::move(*comment));
        }
    }
    return comments;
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
