#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include "danmaku/Comment.h"

// The payload of a comment answer.
struct CommentCollection {
    QList<Comment> collection;  // JSON key "comments"

    static CommentCollection fromJson(const QJsonObject& object);
    // A comment of a service answer: "p", "m" (message) and "cid" (id), plus "mode", "time",
    // "userId" and "source" when the object has them; then "p" is applied over those.
    static Comment commentFromJson(const QJsonObject& object);
    QString description() const;
};
