/*
 * Picks a reader by the first visible character of the bytes: '{' or '[' means JSON, anything else
 * goes to the XML reader. Both paths collect into a vector and treat an empty one as a parse
 * error, so a successful result holds at least one comment.
 */
#include "network/DanmakuDocument.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "danmaku/DanmakuError.h"
#include "danmaku/LocalDanmakuReader.h"
#include "network/CommentCollection.h"

namespace {

std::vector<Comment> fromJsonList(const QJsonArray& list) {
    std::vector<Comment> comments;
    comments.reserve(static_cast<size_t>(list.size()));
    for (const QJsonValue& item : list) {
        if (item.isObject()) {
            Comment comment = CommentCollection::commentFromJson(item.toObject());
            // Comments without text are dropped here, so a list made up only of those also ends as
            // a parse error.
            if (!comment.message.isEmpty()) {
                comments.push_back(std::move(comment));
            }
        }
    }
    return comments;
}

}  // namespace

Result<std::vector<Comment>> DanmakuDocument::read(QByteArray bytes) {
    // Looks past leading blanks by trimming a short copy, not the whole input.
    const QByteArray start = bytes.left(64).trimmed();
    if (start.startsWith('{') || start.startsWith('[')) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        std::vector<Comment> comments;
        // Bytes that fail to parse give a null document, which is neither array nor object; the
        // list stays empty and the check below reports it.
        if (document.isArray()) {
            comments = fromJsonList(document.array());
        } else if (document.isObject()) {
            comments = fromJsonList(document.object().value(QStringLiteral("comments")).toArray());
        }
        if (comments.empty()) {
            return DanmakuError::make(DanmakuError::parseError);
        }
        return comments;
    }
    std::vector<Comment> comments;
    // The callback may have added comments before the reader fails; they are discarded with the
    // local vector.
    if (!LocalDanmakuReader::readXML(std::move(bytes),
                                     [&comments](Comment&& c) { comments.push_back(std::move(c)); }) ||
        comments.empty()) {
        return DanmakuError::make(DanmakuError::parseError);
    }
    return comments;
}
