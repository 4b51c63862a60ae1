/*
 * Reads a comment answer into a list, one Comment for each object in the "comments" array.
 * commentFromJson does the work for a single object and is also what DanmakuDocument calls for its
 * lists. A missing or mistyped "comments" gives an empty collection, not an error.
 */
#include "network/CommentCollection.h"

#include <QJsonArray>

#include "network/JsonReader.h"

Comment CommentCollection::commentFromJson(const QJsonObject& object) {
    Comment comment;
    if (auto v = JsonReader::integer(object, QStringLiteral("mode"))) {
        if (*v == 1 || *v == 4 || *v == 5) {
            comment.mode = Comment::modeFromCode(*v);
        }
    }
    if (auto v = JsonReader::number(object, QStringLiteral("time"))) comment.time = *v;
    if (auto v = JsonReader::string(object, QStringLiteral("userId"))) comment.userId = *v;
    if (auto v = JsonReader::string(object, QStringLiteral("source"))) comment.source = *v;
    if (auto v = JsonReader::string(object, QStringLiteral("p"))) comment.p = *v;
    if (auto v = JsonReader::string(object, QStringLiteral("m"))) comment.message = *v;
    if (auto v = JsonReader::integer(object, QStringLiteral("cid"))) comment.id = *v;
    // Has to follow the assignments above: what "p" carries replaces the separate "mode", "userId"
    // and "source" values.
    comment.applyP(comment.p);
    return comment;
}

CommentCollection CommentCollection::fromJson(const QJsonObject& object) {
    CommentCollection result;
    const QJsonValue comments = object.value(QStringLiteral("comments"));
    if (comments.isArray()) {
        for (const QJsonValue& item : comments.toArray()) {
            // Elements that are not objects are skipped, so the collection can be shorter than the
            // array.
            if (item.isObject()) {
                result.collection.append(commentFromJson(item.toObject()));
            }
        }
    }
    return result;
}

QString CommentCollection::description() const {
    return QStringLiteral("CommentCollection(comments: %1)").arg(collection.size());
}
