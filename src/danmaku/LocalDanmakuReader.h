#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "danmaku/Comment.h"

// Reads the entries of a local danmaku file: the root element's "d" children, each with a
// "p" attribute of at least four comma-separated fields (time, mode code, unused, colour
// code) and the message as its text; a seventh field, when present and not empty, names the
// sender (the comment's userId), so that block rules can name senders. Elements without "p", without text or
// with fewer than four fields are skipped; the rest keep document order.
//
// Two readers give the same entries: one over the dictionary of TvlCategory::dictionaryWithXML,
// and one that walks the XML directly, for large files.
class LocalDanmakuReader {
public:
    // Absent when the bytes are not XML. Parses in place, so it takes the bytes.
    static std::optional<std::vector<Comment>> commentsFromXML(QByteArray bytes);
    // The same, handing each entry to the sink in document order; false when not XML.
    static bool readXML(QByteArray bytes, const std::function<void(Comment&&)>& sink);

    // Over the root element's dictionary: "d" a list of dictionaries with "p" and "_text".
    // Anything else under "d" gives no entries.
    static std::vector<Comment> commentsFromDictionary(const QVariantMap& root);

    // One entry from its "p" text (UTF-8) and message; absent when it is to be skipped.
    // Time: a plain decimal number, anything else reads 0. Mode and colour: decimal
    // integers; anything else reads as scrolling, and as black.
    static std::optional<Comment> commentFromEntry(std::string_view p, QString message);

    // The colour of a colour code: the same as Comment::colorFromCode, only faster.
    static QColor colorOf(qint64 code);
};
