#pragma once

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

#include "files/File.h"
#include "files/FileHasher.h"

namespace tovalu::test {

// An episode of the fake service's catalogue for the file: matched by the file's hash (or,
// matchedByName, only by its name), with one comment at each time.
inline QJsonObject catalogueEpisode(const FileRef& file, qint64 episodeId, const QList<double>& commentTimes,
                                    bool matchedByName = false) {
    const Result<QString> hash = FileHasher::hash(*file);
    EXPECT_TRUE(hash.ok());
    QJsonArray comments;
    int cid = 1;
    for (double time : commentTimes) {
        comments.append(QJsonObject{{"cid", cid++},
                                    {"p", QString::number(time) + QStringLiteral(",1,16777215,[test]user")},
                                    {"m", QStringLiteral("来自服务")}});
    }
    return QJsonObject{{"episodeId", episodeId},
                       {"animeId", episodeId / 1000},
                       {"animeTitle", QStringLiteral("测试动画")},
                       {"episodeTitle", QStringLiteral("第%1话").arg(episodeId)},
                       {"type", "tvseries"},
                       {"typeDescription", QStringLiteral("TV动画")},
                       {"fileHashes", QJsonArray{matchedByName || !hash.ok() ? QString() : hash.value()}},
                       {"fileNames", QJsonArray{file->url().fileName()}},
                       {"comments", comments}};
}

// A catalogue of one episode (星海旅人 第1话, without comments) that the service knows only by
// its file's hash.
inline QJsonObject catalogueKnowing(const QString& hash) {
    return QJsonObject{{"episodes", QJsonArray{QJsonObject{{"episodeId", 100101},
                                                           {"animeId", 1001},
                                                           {"animeTitle", "星海旅人"},
                                                           {"episodeTitle", "第1话 出航"},
                                                           {"type", "tvseries"},
                                                           {"typeDescription", "TV动画"},
                                                           {"fileHashes", QJsonArray{hash}},
                                                           {"fileNames", QJsonArray{}},
                                                           {"comments", QJsonArray{}}}}}};
}

}  // namespace tovalu::test
