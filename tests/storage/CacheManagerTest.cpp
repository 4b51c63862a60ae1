/*
 * Exercises the one shared CacheManager against real files, covering hits, misses, expiry, refused
 * keys and disk errors. entryPath finds an entry on disk and age backdates it, so expiry can be
 * tested without waiting. Read and write errors show up here as printed lines, so stdoutOf and
 * outputOf capture what a call prints, while messagesOf collects Qt log messages. Since the tests
 * share the instance, each works on episode ids that no other test here uses.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include "storage/CacheManager.h"
#include "storage/Preferences.h"
#include "support/TestProfile.h"

using tovalu::test::TestProfile;

namespace {

// Spells out the layout <cacheDirectory>/<episodeId>/<key> independently of the cache, so a
// changed layout fails here. The key is joined as given, without any check.
QString entryPath(qint64 episodeId, const QString& key) {
    return CacheManager::cacheDirectory() + "/" + QString::number(episodeId) + "/" + key;
}

// Moves the modification time back, which is what makes an entry old for the cache. The file has
// to be open for setFileTime to work. A failed ASSERT returns from this helper only; the calling
// test carries on with the failure recorded.
void age(const QString& path, qint64 seconds) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime));
}

constexpr qint64 kDay = 24 * 60 * 60;

// Runs `body` and gives what it printed on standard output.
template <class F>
std::string stdoutOf(F body) {
    // GoogleTest allows one stdout capture at a time, so `body` must not call stdoutOf itself. A
    // failing EXPECT inside `body` prints into the captured text too.
    testing::internal::CaptureStdout();
    body();
    return testing::internal::GetCapturedStdout();
}

// Runs `body` and gives what it printed on standard output and standard error together.
template <class F>
std::string outputOf(F body) {
    // The two captures may overlap because they are for different streams. The result is all of
    // stdout followed by all of stderr, not the order of printing.
    testing::internal::CaptureStderr();
    const std::string out = stdoutOf(body);
    return out + testing::internal::GetCapturedStderr();
}

// The messages given while `body` runs, as "category: text" lines.
QStringList messages;
// qInstallMessageHandler takes a plain function pointer, which cannot carry captures, so the lines
// go to the namespace-level list.
void keepMessage(QtMsgType, const QMessageLogContext& context, const QString& text) {
    messages.append(QString::fromUtf8(context.category) + QStringLiteral(": ") + text);
}
template <class F>
QStringList messagesOf(F body) {
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    body();
    // The handler is process-wide, so the previous one goes back before the next check runs.
    qInstallMessageHandler(previous);
    return messages;
}

}  // namespace

TEST(CacheManager, StoresUnderEpisodeAndKeyAndHitsSilently) {
    CacheManager& cache = CacheManager::shared();
    EXPECT_EQ(CacheManager::cacheDirectory(), TestProfile::cacheHome() + "/tovalu");

    EXPECT_EQ(stdoutOf([&] { EXPECT_FALSE(cache.cachedData(42, "abc")); }), "");  // no folder yet
    cache.storeData(42, "abc", QByteArray(R"({"count":1})"));
    cache.storeData(42, "def", QByteArray("second"));
    EXPECT_TRUE(QFileInfo(entryPath(42, "abc")).isFile());
    EXPECT_EQ(stdoutOf([&] { EXPECT_FALSE(cache.cachedData(42, "missing")); }), "");

    // A hit is a debug line of its category: silent unless asked for.
    std::optional<QByteArray> hit;
    // Both streams are watched because Qt's default handler commonly logs to stderr, which
    // stdoutOf would miss.
    EXPECT_EQ(outputOf([&] { hit = cache.cachedData(42, "abc"); }), "");
    EXPECT_EQ(hit, QByteArray(R"({"count":1})"));
    QLoggingCategory::setFilterRules(QStringLiteral("tovalu.storage.debug=true"));
    EXPECT_EQ(messagesOf([&] { cache.cachedData(42, "abc"); }), QStringList{"tovalu.storage: 42 命中缓存"});
    // Filter rules hold for the whole process, so the debug rule is dropped before the later
    // reads.
    QLoggingCategory::setFilterRules(QString());
    EXPECT_EQ(cache.cachedData(42, "def"), QByteArray("second"));
    // The same key under another episode is a miss: the id is part of the address.
    EXPECT_FALSE(cache.cachedData(43, "abc"));

    cache.storeData(42, "abc", QByteArray("replaced"));
    EXPECT_EQ(cache.cachedData(42, "abc"), QByteArray("replaced"));

    cache.storeData(7, "nothing", std::nullopt);  // makes the folder, writes no file
    EXPECT_TRUE(QFileInfo(CacheManager::cacheDirectory() + "/7").isDir());
    EXPECT_FALSE(QFile::exists(entryPath(7, "nothing")));
}

// With 7 days the limit is 604800 seconds: an age of 518400 hits and 691200 misses. The case 60
// seconds short of the limit leaves room for a slow run, which would otherwise push the entry over
// it.
TEST(CacheManager, EntriesExpireAfterTheCacheDaysAndStayOnDisk) {
    struct Case {
        qint64 cacheDays;
        qint64 ageSeconds;
        bool hit;
    };
    const Case cases[] = {
        {7, 6 * kDay, true},      {7, 8 * kDay, false},
        {7, 7 * kDay - 60, true}, {0, 1, false},  // only a file written this very moment would still count
        {30, 29 * kDay, true},
    };
    CacheManager& cache = CacheManager::shared();
    for (const Case& c : cases) {
        // Changed on the live Preferences between rounds, so the cache has to follow the current
        // setting and not one remembered from its first use.
        Preferences::shared().danmakuCacheDay.set(c.cacheDays);
        cache.storeData(1, "k", QByteArray("bytes"));
        age(entryPath(1, "k"), c.ageSeconds);
        EXPECT_EQ(cache.cachedData(1, "k").has_value(), c.hit)
            << c.cacheDays << " days, age " << c.ageSeconds;
        // Holds for the misses as well: an expired read must not delete the file.
        EXPECT_TRUE(QFile::exists(entryPath(1, "k")));
    }

    // A fresh download over an expired entry resets its age.
    Preferences::shared().danmakuCacheDay.set(7);
    age(entryPath(1, "k"), 8 * kDay);
    EXPECT_FALSE(cache.cachedData(1, "k"));
    cache.storeData(1, "k", QByteArray("new"));
    EXPECT_EQ(cache.cachedData(1, "k"), QByteArray("new"));
}

TEST(CacheManager, KeysThatWouldLeaveTheEpisodeFolderAreRefused) {
    CacheManager& cache = CacheManager::shared();
    // Lies directly in the cache folder, so "../secret" seen from episode folder "5" points
    // exactly at it.
    const QString outside = CacheManager::cacheDirectory() + "/secret";
    QDir().mkpath(CacheManager::cacheDirectory());
    QFile file(outside);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("do not touch");
    file.close();
    // Keeps the file fresh, so a miss on "../secret" cannot be put down to expiry.
    age(outside, 0);

    // Covers parent and current folder, an empty name, a nested path, an absolute path and an
    // embedded NUL. The NUL is appended as a QChar because a C string literal would end at it.
    for (const QString& key : {QString("../secret"), QString(".."), QString("."), QString(""), QString("a/b"),
                               QString("/etc/passwd"), QString("x") + QChar(0) + "y"}) {
        const std::string readOut = stdoutOf([&] { EXPECT_FALSE(cache.cachedData(5, key)); });
        // rfind with position 0 matches only at the start, so this is a prefix test; the error
        // text after it is left open.
        EXPECT_EQ(readOut.rfind("读取缓存出错 episodeId:5, error:", 0), 0u) << readOut;
        const std::string writeOut = stdoutOf([&] { cache.storeData(5, key, QByteArray("overwritten")); });
        EXPECT_EQ(writeOut.rfind("弹幕写缓存出错 ", 0), 0u) << writeOut;
    }
    QFile check(outside);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("do not touch"));
    EXPECT_FALSE(QFile::exists(entryPath(5, "a/b")));

    // Names that merely contain dots are ordinary file names.
    cache.storeData(5, "..hidden", QByteArray("ok"));
    EXPECT_EQ(cache.cachedData(5, "..hidden"), QByteArray("ok"));
}

TEST(CacheManager, UnwritableOrUnreadableEntriesPrintADebugLine) {
    CacheManager& cache = CacheManager::shared();
    QDir().mkpath(CacheManager::cacheDirectory());
    QFile blocker(CacheManager::cacheDirectory() + "/9");  // a file where the episode folder goes
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const std::string writeOut = stdoutOf([&] { cache.storeData(9, "k", QByteArray("x")); });
    EXPECT_EQ(writeOut.rfind("弹幕写缓存出错 ", 0), 0u) << writeOut;
    // Exactly one line per failed write, so the error text must not bring line breaks of its own.
    EXPECT_EQ(std::count(writeOut.begin(), writeOut.end(), '\n'), 1);

    // A folder standing where the entry should be cannot be read as one, nor replaced.
    QDir().mkpath(entryPath(10, "k"));
    const std::string readOut = stdoutOf([&] { EXPECT_FALSE(cache.cachedData(10, "k")); });
    EXPECT_EQ(readOut.rfind("读取缓存出错 episodeId:10, error:", 0), 0u) << readOut;
    const std::string replaceOut = stdoutOf([&] { cache.storeData(10, "k", QByteArray("x")); });
    EXPECT_EQ(replaceOut.rfind("弹幕写缓存出错 ", 0), 0u) << replaceOut;
    EXPECT_TRUE(QFileInfo(entryPath(10, "k")).isDir());
}
