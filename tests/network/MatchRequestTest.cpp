// Matching a file with the service: what is sent, how the file is hashed and how the hash
// cache is used.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QNetworkReply>
#include <QTimer>

#include "NetworkTestSupport.h"
#include "network/FileHashCache.h"
#include "network/NetworkError.h"
#include "storage/CacheManager.h"
#include "storage/LibraryStore.h"
#include "support/MemoryFiles.h"
#include "support/SpecialFiles.h"
#include "support/TvlCategory.h"

using tovalu::test::kSpecialCases;
using tovalu::test::makeSpecialFile;
using tovalu::test::SpecialCase;
using tovalu::test::SpecialKind;

// ---- Match -------------------------------------------------------------------------------

TEST_F(ServiceTest, MatchPostsTheFourStringMembersAndDecodesAnExactMatch) {
    // The fake service knows the hash of exactContent() and answers it with one certain match,
    // episode 1001. The later tests that expect isMatched to be true depend on the same bytes.
    const FileRef file = makeFile("exact.mkv", exactContent());
    const MatchRun run = match(*file);

    ASSERT_TRUE(run.probe->called);
    // The completion has to arrive after the call has returned and on the GUI thread, although the
    // file is hashed on a worker. A caller may therefore touch its widgets in it, but can't expect
    // the result before the call ends.
    EXPECT_FALSE(run.probe->insideCall);
    EXPECT_TRUE(run.probe->onGuiThread);
    EXPECT_FALSE(run.probe->error);
    ASSERT_TRUE(run.probe->result);
    EXPECT_TRUE(run.probe->result->isMatched);
    // Stops the test here if the list is not exactly one long, because first() must not be called
    // on an empty list.
    ASSERT_EQ(run.probe->result->collection.size(), 1);
    const Match& found = run.probe->result->collection.first();
    EXPECT_EQ(found.episodeId, 1001);
    EXPECT_EQ(found.animeId, 10);
    EXPECT_EQ(found.animeTitle, "星海 旅人");
    EXPECT_EQ(found.type, EpisodeType::tvSeries);
    // One value, 1.0, means that the file was read and hashed to its end. With a cached hash the
    // list stays empty, which other tests use to tell the two ways apart.
    EXPECT_EQ(run.progress, QList<double>{1.0});

    ASSERT_EQ(service.requests().size(), 1);
    const FakeService::Request request = service.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/v2/match");
    EXPECT_TRUE(request.query.isEmpty());
    EXPECT_TRUE(request.header("Content-Type").startsWith("application/json"));
    const QJsonObject body = jsonBody(request);
    // The whole object is compared, so an extra member fails the test just as a missing one does.
    // The size goes out as decimal text, not as a JSON number.
    EXPECT_EQ(body, (QJsonObject{{"fileName", "exact.mkv"},
                                 {"fileHash", md5(exactContent())},
                                 {"fileSize", QString::number(exactContent().size())},
                                 {"matchMode", "hashAndFileName"}}));
    EXPECT_TRUE(body.value("fileSize").isString());

    expectLogLine("根据文件返回匹配的结果 获取文件解析字节", kMatchFunction);
    expectLogLine("根据文件返回匹配的结果 成功 hash: " + md5(exactContent()), kMatchFunction);
    expectLogLine("根据文件返回匹配的结果 请求成功", kMatchFunction);
    // The hash is kept for the next time.
    EXPECT_EQ(FileHashCache(LibraryStore::shared()).hashForUrl(file->url()), md5(exactContent()));
}

TEST_F(ServiceTest, MatchByNameOnlyGivesSeveralUncertainMatches) {
    // These bytes are not exactContent(), so the answer can rest only on the name. Two candidates
    // come back and isMatched stays false, which leaves the choice to the caller.
    const FileRef file = makeFile("shared.mkv", "other bytes");
    const MatchRun run = match(*file, MatchMode::fileNameOnly);
    ASSERT_TRUE(run.probe->result);
    EXPECT_FALSE(run.probe->result->isMatched);
    EXPECT_EQ(run.probe->result->collection.size(), 2);
    EXPECT_EQ(jsonBody(service.requests().first()).value("matchMode").toString(), "fileNameOnly");
}

TEST_F(ServiceTest, FileHashCoversOnlyTheFirstSixteenMebibytes) {
    // The head gets a mark every 4093 bytes: 0 at offset 0, 77 at 4093 (4093 % 251), 154 at 8186.
    // As the step is odd, the marks fall at different places in successive blocks of a
    // power-of-two size, so a block that is skipped, repeated or swapped changes the hash.
    QByteArray head(NetworkManager::kHashedLength, 'a');
    for (qint64 i = 0; i < head.size(); i += 4093) {
        head[i] = static_cast<char>(i % 251);
    }
    // Both files share the head and differ in the bytes and the length of what follows. If even
    // one byte beyond kHashedLength were hashed, neither result would equal md5(head).
    const FileRef large = makeFile("large.mkv", head + QByteArray(4096, 'z'));
    const FileRef otherTail = makeFile("large2.mkv", head + QByteArray("different tail"));
    EXPECT_EQ(FileHasher::hash(*large).value(), md5(head));
    EXPECT_EQ(FileHasher::hash(*otherTail).value(), md5(head));
    // A file shorter than the limit is hashed whole, without padding.
    EXPECT_EQ(FileHasher::hash(*makeFile("short.mkv", "abc")).value(), md5("abc"));
    // An empty file is valid input: it gets a hash, not an error.
    EXPECT_EQ(FileHasher::hash(*makeFile("empty.mkv", {})).value(), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(ServiceTest, AFileThatCannotBeReadIsRefusedWithTheSystemsReason) {
    const QString dir = tovalu::test::TestProfile::makeDir("unreadable");
    const FileRef regular = makeFile("regular.mkv", "abc");
    // The first path names nothing, the second uses a regular file as if it were a folder. The
    // system gives a different error for each, and the description has to keep them apart.
    const struct {
        QString path;
        const char* reason;
    } cases[] = {
        {dir + "/missing.mkv", "文件或文件夹不存在"},
        // Holds for root too, unlike permissions.
        {regular->url().toLocalFile() + "/below.mkv", "不是文件夹"},
    };
    // Special files named like a video: refused, never waited on nor read without end.
    int n = 0;
    // The counter gives each kind its own path (special1.mkv, special2.mkv and so on), so that
    // creating one never collides with the one before.
    for (const SpecialCase& row : kSpecialCases) {
        SCOPED_TRACE(row.name);
        const QString path = dir + QStringLiteral("/special%1.mkv").arg(++n);
        ASSERT_TRUE(makeSpecialFile(row.kind, path));
        const Result<QString> hash = FileHasher::hash(*LocalFile::make(QUrl::fromLocalFile(path)));
        // Has to come before error() is read, since there is an error to read only when the hash
        // failed.
        ASSERT_FALSE(hash);
        EXPECT_EQ(hash.error().domain(), NetworkError::fileDomain);
        // A folder has a message of its own; the other special kinds share one that says they are
        // not regular files.
        EXPECT_TRUE(hash.error().description().contains(row.kind == SpecialKind::folder ? "是文件夹"
                                                                                        : "不是普通文件"))
            << hash.error().description().toStdString();
    }
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path.toStdString());
        const Result<QString> hash = FileHasher::hash(*LocalFile::make(QUrl::fromLocalFile(row.path)));
        ASSERT_FALSE(hash);
        EXPECT_EQ(hash.error().domain(), NetworkError::fileDomain);
        EXPECT_TRUE(hash.error().description().contains(row.reason))
            << hash.error().description().toStdString();
    }

    // A file in a folder the user may not enter: not "missing". Root is not stopped by
    // permissions, so the look is taken by a child process without them.
    QFile locked(dir + "/locked/episode.mkv");
    // The file has to exist before its folder is closed off. Otherwise "missing" would be the true
    // answer and the permission case would go untested.
    ASSERT_TRUE(QDir().mkpath(dir + "/locked") && locked.open(QIODevice::WriteOnly));
    locked.close();
    // Without search permission on the folder even looking up the file's details is denied, so the
    // hasher has to tell "not allowed" from "not there".
    ASSERT_EQ(::chmod(QFile::encodeName(dir + "/locked").constData(), 0), 0);
    // Only the child gives up its rights. The parent keeps its own and can open the folder again
    // afterwards.
    const pid_t child = fork();
    if (child == 0) {
        // The group goes first: once the user is no longer root, the process may not change its
        // group. Exit code 2 marks a failed setup, as opposed to 1 for a wrong answer from the
        // hasher. Without root the ids stay as they are.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(2);
        }
        const Result<QString> hash =
            FileHasher::hash(*LocalFile::make(QUrl::fromLocalFile(locked.fileName())));
        // _exit() ends the child at once, without the exit handlers and buffered output it
        // inherited from the parent, and keeps it from running on into the remaining tests.
        _exit(!hash && hash.error().description().contains("没有读取权限") ? 0 : 1);
    }
    // If waitpid() fails, this stays -1, which WIFEXITED does not take for a normal exit, so the
    // check below fails.
    int status = -1;
    // The child must be done before the folder is opened again, or it might find the file
    // readable.
    waitpid(child, &status, 0);
    ::chmod(QFile::encodeName(dir + "/locked").constData(), 0755);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST_F(ServiceTest, FastMatchTakesTheCachedHashWithoutReadingTheFile) {
    // The cached hash is not the content's: only the cache can have given it.
    const FileRef file = makeFile("cached.mkv", exactContent());
    // storeHash() gives a true value only on failure, so a false one means that the hash was
    // stored.
    ASSERT_FALSE(
        FileHashCache(LibraryStore::shared()).storeHash(file->url(), "0123456789abcdef0123456789abcdef"));

    // No preference is set here: fast match is on unless a test turns it off.
    const MatchRun run = match(*file);
    ASSERT_TRUE(run.probe->called);
    EXPECT_FALSE(run.probe->error);
    // Nothing was hashed, so there is no progress to report.
    EXPECT_TRUE(run.progress.isEmpty());
    // The cache saves the reading of the file, not the question to the service.
    ASSERT_EQ(service.requests().size(), 1);
    EXPECT_EQ(jsonBody(service.requests().first()).value("fileHash").toString(),
              "0123456789abcdef0123456789abcdef");
    expectLogLine("根据文件返回匹配的结果 快速匹配 hash：0123456789abcdef0123456789abcdef", kMatchFunction);
    EXPECT_TRUE(linesStartingWith("根据文件返回匹配的结果 获取文件解析字节").isEmpty());
}

TEST_F(ServiceTest, AFileChangedSinceItWasHashedIsHashedAgain) {
    // A file fixed or replaced under the same name: its old hash would match the old episode.
    const FileRef file = makeFile("replaced.mkv", "the first encode");
    // This hash is right for the bytes in the file at this moment. The rewrite below makes it out
    // of date while the URL, and with it the cache key, stays the same.
    ASSERT_FALSE(FileHashCache(LibraryStore::shared()).storeHash(file->url(), md5("the first encode")));
    {
        // The inner scope matters: the destructor of QFile flushes and closes the file before
        // match() reads it.
        QFile replaced(file->url().toLocalFile());
        ASSERT_TRUE(replaced.open(QIODevice::WriteOnly | QIODevice::Truncate));
        replaced.write(exactContent());
    }

    const MatchRun run = match(*file);
    ASSERT_TRUE(run.probe->called);
    ASSERT_EQ(service.requests().size(), 1);
    EXPECT_EQ(jsonBody(service.requests().first()).value("fileHash").toString(), md5(exactContent()));
    // The old entry is replaced, so the next match can use the cache again.
    EXPECT_EQ(FileHashCache(LibraryStore::shared()).hashForUrl(file->url()), md5(exactContent()));
}

TEST_F(ServiceTest, WithoutFastMatchTheCacheIsWrittenButNeverRead) {
    Preferences::shared().fastMatch.set(false);
    const FileRef file = makeFile("exact.mkv", exactContent());
    // If the cache were read, the word "stale" would turn up as the fileHash of the request.
    ASSERT_FALSE(FileHashCache(LibraryStore::shared()).storeHash(file->url(), "stale"));

    const MatchRun run = match(*file);
    ASSERT_TRUE(run.probe->result);
    EXPECT_EQ(jsonBody(service.requests().first()).value("fileHash").toString(), md5(exactContent()));
    EXPECT_EQ(run.progress, QList<double>{1.0});
    // The fresh hash overwrites the stale one even with fast match off, ready for when it is
    // turned on again.
    EXPECT_EQ(FileHashCache(LibraryStore::shared()).hashForUrl(file->url()), md5(exactContent()));
}

TEST_F(ServiceTest, AFileThatCannotBeReadFailsAtOnceWithoutARequest) {
    const FileRef missing =
        LocalFile::make(QUrl::fromLocalFile(tovalu::test::TestProfile::makeDir("none") + "/missing.mkv"));
    const FileRef folder =
        LocalFile::make(QUrl::fromLocalFile(tovalu::test::TestProfile::makeDir("a-folder")));
    // One path that doesn't exist and one that exists but is no file: both have to take the same
    // way out, with an error and no result.
    for (const FileRef& file : {missing, folder}) {
        // Without this, the failure line logged for the first file could satisfy the check for the
        // second.
        logs.clear();
        const MatchRun run = match(*file);
        ASSERT_TRUE(run.probe->called);
        EXPECT_FALSE(run.probe->insideCall);  // the file is read on a worker, failing or not
        EXPECT_FALSE(run.probe->result);
        ASSERT_TRUE(run.probe->error);
        EXPECT_EQ(run.probe->error->domain(), NetworkError::fileDomain);
        // The progress reaches 1.0 on failure too, so a progress display doesn't hang halfway.
        EXPECT_EQ(run.progress, QList<double>{1.0});
        expectLogLine("根据文件返回匹配的结果 失败 error: " + run.probe->error->description(),
                      kMatchFunction);
    }
    // Checked after the loop, so it covers both files: without a hash the service is not asked.
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(ServiceTest, AMalformedHashCacheCountsAsEmptyAndIsReplaced) {
    // The folder may not exist yet, and QFile does not create missing folders when it opens a
    // file.
    QDir().mkpath(CacheManager::cacheDirectory());
    // Three ways to be wrong: a well-formed property list whose root is an array, plain bytes, and
    // the binary signature followed by something that is no property list.
    for (const QByteArray& junk :
         {QByteArray("<?xml version=\"1.0\"?><plist><array><string>x</string></array></plist>"),
          QByteArray("not a property list at all \x01\x02"), QByteArray("bplist00garbage")}) {
        QFile cache(FileHashCache::path());
        ASSERT_TRUE(cache.open(QIODevice::WriteOnly | QIODevice::Truncate));
        cache.write(junk);
        // Closing flushes the junk to disk before the cache looks at it.
        cache.close();
        const FileRef file = makeFile("exact.mkv", exactContent());
        // A damaged cache shows up as a missing hash, not as an error the caller has to handle.
        EXPECT_FALSE(FileHashCache(LibraryStore::shared()).hashForUrl(file->url()));
        const MatchRun run = match(*file);
        EXPECT_TRUE(run.probe->result);
        EXPECT_EQ(FileHashCache(LibraryStore::shared()).hashForUrl(file->url()), md5(exactContent()));
    }
}

TEST_F(ServiceTest, TwoPathsToOneFileAreTwoCacheEntries) {
    const FileRef file = makeFile("exact.mkv", exactContent());
    const QString dir = QFileInfo(file->url().toLocalFile()).absolutePath();
    const QString link = dir + "/link.mkv";
    // On Unix this makes a symbolic link, so both paths lead to the same bytes.
    ASSERT_TRUE(QFile::link(file->url().toLocalFile(), link));
    ASSERT_FALSE(FileHashCache(LibraryStore::shared()).storeHash(file->url(), "one"));
    ASSERT_FALSE(FileHashCache(LibraryStore::shared()).storeHash(QUrl::fromLocalFile(link), "two"));
    // Storing "two" under the link has left the entry of the file itself alone.
    EXPECT_EQ(FileHashCache(LibraryStore::shared()).hashForUrl(file->url()), "one");
    EXPECT_EQ(FileHashCache(LibraryStore::shared()).hashForUrl(QUrl::fromLocalFile(link)), "two");
    // The key follows the path as given and does not resolve links. The price is that a file
    // reached by two paths is hashed once for each.
    EXPECT_NE(FileHashCache::keyForUrl(file->url()), FileHashCache::keyForUrl(QUrl::fromLocalFile(link)));
}

TEST_F(ServiceTest, AnUnwritableHashCacheStillMatches) {
    // A regular file where the cache folder should be: nothing can be written below it.
    const QString blocker = tovalu::test::TestProfile::makeDir("blocked") + "/cache-file";
    // The temporary QFile creates an empty file and closes it at the end of the statement.
    QFile(blocker).open(QIODevice::WriteOnly);
    qputenv("XDG_CACHE_HOME", blocker.toLocal8Bit());
    // The hashes live in the library, in the data folder.
    qputenv("XDG_DATA_HOME", blocker.toLocal8Bit());
    // Makes sure the setup works: with a usable store the checks below would prove nothing.
    ASSERT_FALSE(LibraryStore::shared().available());
    const FileRef file = makeFile("exact.mkv", exactContent());
    const MatchRun run = match(*file);
    ASSERT_TRUE(run.probe->result);
    EXPECT_TRUE(run.probe->result->isMatched);
    // Only the stored hash is lost. The match itself has succeeded, and the next one has to hash
    // the file again.
    EXPECT_FALSE(FileHashCache(LibraryStore::shared()).hashForUrl(file->url()));
}

TEST_F(ServiceTest, AFifoNamedLikeAVideoFailsTheMatchInsteadOfWaiting) {
    // Nobody ever writes to it: a blocking open() would wait for good.
    const QString path = tovalu::test::TestProfile::makeDir("fifo") + "/slow.mkv";
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const FileRef file = LocalFile::make(QUrl::fromLocalFile(path));
    Probe<MatchCollection> probe;
    // Called directly, with an empty progress callback, which has to be accepted.
    NetworkManager::shared().matchWithFile(*file, MatchMode::hashAndFileName, {}, probe.completion());
    probe.returned();
    probe.wait();
    ASSERT_TRUE(probe->called);
    ASSERT_TRUE(probe->error);
    EXPECT_EQ(probe->error->domain(), NetworkError::fileDomain);
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(ServiceTest, AFileFromAnotherSourceIsHashedOnAWorkerThroughItsOwnManager) {
    // The content exists only in this manager and not on disk, so a hasher that opened a local
    // path would find nothing.
    tovalu::test::MemoryFileManager memory;
    memory.put("/shows/exact.mkv", exactContent());
    const FileRef file = memory.fileWithUrl(tovalu::test::MemoryFileManager::url("/shows/exact.mkv"));
    const MatchRun run = match(*file);
    ASSERT_TRUE(run.probe->result);
    EXPECT_TRUE(run.probe->result->isMatched);
    EXPECT_EQ(run.probe->result->collection.first().episodeId, 1001);
    EXPECT_EQ(jsonBody(service.requests().first()),
              (QJsonObject{{"fileName", "exact.mkv"},
                           {"fileHash", md5(exactContent())},
                           {"fileSize", QString::number(exactContent().size())},
                           {"matchMode", "hashAndFileName"}}));
    // Needed before the comparison: a null thread would also differ from the GUI thread and let
    // the next check pass without any file having been opened.
    ASSERT_TRUE(memory.lastOpenedOn());
    EXPECT_NE(memory.lastOpenedOn(), QCoreApplication::instance()->thread());
    EXPECT_EQ(FileHashCache(LibraryStore::shared()).hashFor(*file), md5(exactContent()));

    // Known now: the next match asks the service without reading the file again.
    const MatchRun again = match(*file);
    EXPECT_TRUE(again.probe->result);
    EXPECT_TRUE(again.progress.isEmpty());
    // Two matches, two requests: the second one skipped the hashing only.
    EXPECT_EQ(service.requests().size(), 2);
}
