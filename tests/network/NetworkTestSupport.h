#pragma once

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <memory>

#include "files/LocalFile.h"
#include "network/NetworkManager.h"
#include "storage/Preferences.h"
#include "support/FakeService.h"
#include "support/OmkLog.h"
#include "support/TestProfile.h"

// How long a test waits for an answer from loopback before it fails.
inline constexpr int kWaitMs = 5000;

// A fake service on loopback with a catalogue of two anime, the host preference pointing at
// it, and every HTTP log line collected.
class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        service.setCatalogue(catalogue());
        Preferences::shared().host.set(service.hostUrl());
        Preferences::shared().fastMatch.set(true);
        OmkLogHelper::setObserver([this](const OmkLogLine& line) { logs.append(line); });
    }
    void TearDown() override { OmkLogHelper::setObserver({}); }

    static QJsonObject episode(qint64 episodeId, qint64 animeId, const QString& animeTitle,
                               const QString& episodeTitle, const QStringList& hashes,
                               const QStringList& names, const QJsonArray& comments = {}) {
        return QJsonObject{{"episodeId", episodeId},
                           {"animeId", animeId},
                           {"animeTitle", animeTitle},
                           {"episodeTitle", episodeTitle},
                           {"type", "tvseries"},
                           {"typeDescription", "TV动画"},
                           {"fileHashes", QJsonArray::fromStringList(hashes)},
                           {"fileNames", QJsonArray::fromStringList(names)},
                           {"comments", comments}};
    }

    // exact.mkv matches episode 1001 by hash; shared.mkv matches 1002 and 2001 by name.
    QJsonObject catalogue() {
        const QJsonArray comments{
            QJsonObject{{"cid", 1}, {"p", "1.5,1,16777215,[src]u1"}, {"m", "第一条"}},
            QJsonObject{{"cid", 2}, {"p", "3,5,255"}, {"m", "second"}},
        };
        return QJsonObject{
            {"episodes", QJsonArray{episode(1001, 10, "星海 旅人", "第1话", {md5(exactContent())},
                                            {"exact.mkv"}, comments),
                                    episode(1002, 10, "星海 旅人", "第2话", {}, {"shared.mkv"}),
                                    episode(2001, 20, "Paper Lantern", "Episode 1", {}, {"shared.mkv"})}},
            {"update", QJsonObject{{"version", "121"},
                                   {"shortVersion", "1.2.1"},
                                   {"url", "http://127.0.0.1/"},
                                   {"desc", "说明"}}}};
    }

    static QByteArray exactContent() { return QByteArray("exact episode bytes\n").repeated(100); }
    static QString md5(const QByteArray& bytes) {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    }

    // A file with these bytes in a folder of the test's own.
    static FileRef makeFile(const QString& name, const QByteArray& bytes) {
        const QString path = tovalu::test::TestProfile::makeDir("files-" + name) + "/" + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        return LocalFile::make(QUrl::fromLocalFile(path));
    }

    // The log lines whose message starts with the prefix.
    QList<OmkLogLine> linesStartingWith(const QString& prefix) const {
        QList<OmkLogLine> found;
        for (const OmkLogLine& line : logs) {
            if (line.message.startsWith(prefix)) {
                found.append(line);
            }
        }
        return found;
    }

    // Exactly one line with the prefix, written as an HTTP line of that operation.
    void expectLogLine(const QString& prefix, const QString& function) const {
        const QList<OmkLogLine> found = linesStartingWith(prefix);
        ASSERT_EQ(found.size(), 1) << prefix.toStdString();
        EXPECT_EQ(found.first().module, "HTTP");
        EXPECT_EQ(found.first().fileName, "Share/RarivOdaru/Networking/NetworkManager");
        EXPECT_EQ(found.first().funcName, function);
        EXPECT_GT(found.first().line, 0);
    }

    static QJsonObject jsonBody(const FakeService::Request& request) {
        return QJsonDocument::fromJson(request.body).object();
    }

    FakeService service;
    QList<OmkLogLine> logs;
};

inline const QString kMatchFunction = "matchWithFile(_:matchMode:parseDataProgress:completion:)";
inline const QString kDanmakuWithFileFunction =
    "danmakuWithFile(_:progress:matchCompletion:danmakuCompletion:)";
inline const QString kCommentFunction = "danmakuWithEpisodeId(_:from:withRelated:lanConvert:completion:)";
inline const QString kSearchFunction = "searchWithKeyword(_:completion:)";
inline const QString kUpdateFunction = "checkUpdate(_:)";

// What one completion delivered, and whether that happened inside the call.
template <class T>
struct Outcome {
    bool called = false;
    int calls = 0;
    bool insideCall = false;
    bool onGuiThread = false;
    std::optional<T> result;
    std::optional<Error> error;
};
