/*
 * Runs the network client against a scripted HTTP service on loopback and records what its
 * callbacks deliver. The fixture starts the service, points the host preference at it and collects
 * log lines. The helper functions each make one call on the shared client, mark the moment it
 * returned, and then run the event loop until a completion arrives or the time limit passes.
 * Results live in shared state that the callbacks own together with the probe, so a late callback
 * has somewhere valid to write. The helpers do not fail on a time-out; tests have to check the
 * called flag or the call count first.
 */
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QThread>
#include <memory>

#include "files/LocalFile.h"
#include "network/NetworkManager.h"
#include "storage/CacheManager.h"
#include "storage/Preferences.h"
#include "support/FakeService.h"
#include "support/OmkLog.h"
#include "support/TestProfile.h"
#include "support/TvlCategory.h"

// How long a test waits for an answer from loopback before it fails.
inline constexpr int kWaitMs = 5000;

// A fake service on loopback with a catalogue of two anime, the host preference pointing at
// it, and every HTTP log line collected.
class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The service has to be listening before hostUrl() is read for the preference below. A
        // failed start ends the set-up, and the test body is not run.
        ASSERT_TRUE(service.start());
        service.setCatalogue(catalogue());
        Preferences::shared().host.set(service.hostUrl());
        Preferences::shared().fastMatch.set(true);
        // The observer captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed; a later log line would otherwise write to a dead list.
        OmkLogHelper::setObserver([this](const OmkLogLine& line) { logs.append(line); });
        // Kept so that a case can point the cache at another folder and TearDown can put the value
        // back.
        cacheHome = qgetenv("XDG_CACHE_HOME");
    }
    // The client is one for the process: what a case changed must not reach the next case
    // when the cases share a process.
    void TearDown() override {
        OmkLogHelper::setObserver({});
        NetworkManager& manager = NetworkManager::shared();
        manager.setTransferTimeout(NetworkManager::kDefaultTransferTimeout);
        manager.setDeadlines(NetworkManager::kDefaultCommentDeadline, NetworkManager::kDefaultDeadline);
        qputenv("XDG_CACHE_HOME", cacheHome);
    }

    // Builds one catalogue entry. The hashes and names are what a file can be matched by: an entry
    // with an empty hash list, such as 1002, can be found by name only.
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
        // The p fields are comma separated. The first comment has all four, the second only three,
        // so decoding has to cope with the missing last one.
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

    // 20 bytes repeated 100 times give 2000 bytes. The file and the catalogue hash both come from
    // this function, so they cannot drift apart.
    static QByteArray exactContent() { return QByteArray("exact episode bytes\n").repeated(100); }
    static QString md5(const QByteArray& bytes) {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    }

    // A file with these bytes in a folder of the test's own.
    static FileRef makeFile(const QString& name, const QByteArray& bytes) {
        // The folder is named after the file, so files with different names do not share one.
        const QString path = tovalu::test::TestProfile::makeDir("files-" + name) + "/" + name;
        QFile file(path);
        // EXPECT is used because an ASSERT macro returns without a value and does not compile in a
        // function that returns one.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing flushes the bytes to disk before the client reads the file to hash it.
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
        // ASSERT protects first() from an empty list, but it leaves only this helper: the calling
        // test carries on after the failure.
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
    QByteArray cacheHome;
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
    // Counted apart from called, so that a completion that runs twice can be noticed.
    int calls = 0;
    bool insideCall = false;
    bool onGuiThread = false;
    std::optional<T> result;
    std::optional<Error> error;
};

// Collects what a completion delivered; it stays valid however late the completion runs.
template <class T>
class Probe {
public:
    // The lambda holds its own references to the state and does not refer to the probe, so it may
    // outlive it. A second call overwrites the first outcome and raises the count.
    auto completion() const {
        return [state = state_, returned = returned_](const Response<T>& response) {
            state->called = true;
            ++state->calls;
            state->insideCall = !*returned;
            state->onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            state->result = response.result;
            state->error = response.error;
        };
    }
    // Call this right after the client call and before any waiting. If it comes late, a completion
    // run by the event loop is taken for one made inside the call. It can be const because it
    // writes through the pointer and leaves the probe itself unchanged.
    void returned() const { *returned_ = true; }
    // Returns at once if the completion has already run, as with a cached answer; otherwise it
    // processes events until then or until the time is up.
    bool wait(int ms = kWaitMs) const {
        return QTest::qWaitFor([state = state_] { return state->called; }, ms);
    }
    const Outcome<T>& operator*() const { return *state_; }
    const Outcome<T>* operator->() const { return state_.get(); }

private:
    std::shared_ptr<Outcome<T>> state_ = std::make_shared<Outcome<T>>();
    std::shared_ptr<bool> returned_ = std::make_shared<bool>(false);
};

inline Probe<SearchResult> search(const QString& keyword) {
    Probe<SearchResult> probe;
    NetworkManager::shared().searchWithKeyword(keyword, probe.completion());
    probe.returned();
    probe.wait();
    return probe;
}

// With the defaults the parameters are just withRelated=true, the set that commentCacheKey()
// stands for. A call with other arguments is stored under another key.
inline Probe<CommentCollection> comments(qint64 episodeId, std::optional<qint64> from = std::nullopt,
                                         bool withRelated = true,
                                         std::optional<bool> lanConvert = std::nullopt) {
    Probe<CommentCollection> probe;
    NetworkManager::shared().danmakuWithEpisodeId(episodeId, from, withRelated, lanConvert,
                                                  probe.completion());
    probe.returned();
    probe.wait();
    return probe;
}

struct MatchRun {
    Probe<MatchCollection> probe;
    QList<double> progress;
};

inline MatchRun match(const File& file, MatchMode mode = MatchMode::hashAndFileName) {
    MatchRun run;
    // The callback shares this list instead of referring to run, which is returned by value. The
    // copy made after the wait holds the fractions reported up to then.
    auto progress = std::make_shared<QList<double>>();
    NetworkManager::shared().matchWithFile(
        file, mode, [progress](double fraction) { progress->append(fraction); }, run.probe.completion());
    run.probe.returned();
    run.probe.wait();
    run.progress = *progress;
    return run;
}

// Everything danmakuWithFile reported.
struct DanmakuRun {
    std::shared_ptr<QList<double>> progress = std::make_shared<QList<double>>();
    Probe<MatchCollection> matchProbe;
    std::shared_ptr<int> danmakuCalls = std::make_shared<int>(0);
    std::shared_ptr<std::optional<CommentCollection>> comments =
        std::make_shared<std::optional<CommentCollection>>();
    // The -1 remains until the danmaku completion runs, which tells "not called" from a delivered
    // episode id.
    std::shared_ptr<qint64> episodeId = std::make_shared<qint64>(-1);
    std::shared_ptr<std::optional<Error>> danmakuError = std::make_shared<std::optional<Error>>();
};

inline DanmakuRun danmakuWithFile(const File& file) {
    DanmakuRun run;
    NetworkManager::shared().danmakuWithFile(
        file, [p = run.progress](double fraction) { p->append(fraction); }, run.matchProbe.completion(),
        [calls = run.danmakuCalls, comments = run.comments, episodeId = run.episodeId,
         error = run.danmakuError](const Response<CommentCollection>& answer, qint64 id) {
            ++*calls;
            *comments = answer.result;
            *episodeId = id;
            *error = answer.error;
        });
    run.matchProbe.returned();
    // Either completion ends the wait, since a run may finish through one or the other. To show
    // that the other one stays silent, a test has to keep the event loop running a little longer.
    static_cast<void>(
        QTest::qWaitFor([&run] { return run.matchProbe->called || *run.danmakuCalls > 0; }, kWaitMs));
    return run;
}

// The key is the MD5 of the parameter table in the form in which it is logged. The text must match
// the client's character for character, including the space after the colon, or tests would look
// for a file that does not exist.
inline QString commentCacheKey() {
    return *TvlCategory::md5String(QStringLiteral("[\"withRelated\": \"true\"]"));
}

// Entries are kept in one folder per episode with one file per parameter set, so episode 7 with
// default parameters is found at 7/ followed by the key.
inline QString commentCachePath(qint64 episodeId) {
    return CacheManager::cacheDirectory() + "/" + QString::number(episodeId) + "/" + commentCacheKey();
}

// The other fields keep their defaults, and callers that need a delay set it on the returned
// value.
inline FakeService::Answer answer(int status, const QByteArray& body) {
    FakeService::Answer a;
    a.status = status;
    a.body = body;
    return a;
}
