/*
 * Checks the command that lists, reads, sets and unsets preferences, first in-process and then as
 * the built program. The fixture gives each test its own store and passes a list of arguments to
 * the command, returning the exit status and both output streams. The status carries the outcome:
 * 0 for success, 2 for refused input and 1 when the store cannot be written. Refused input must
 * also leave the store unopened, which the fixture detects by counting requests for the
 * preferences. The last test starts a separate process and checks that both processes see each
 * other's writes.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include "prefs/PrefsCommand.h"
#include "storage/Preferences.h"
#include "support/TestProfile.h"

using tovalu::test::TestProfile;

namespace {

// Filled by position, in run() and in the real-binary test, so the order status, standard output,
// standard error must stay as it is.
struct Outcome {
    int code;
    QString out;
    QString err;
};

// The store is declared before the preferences because members are built in declaration order and
// the preferences are constructed from it. GoogleTest builds a new fixture for each test, so the
// open count starts at 0 every time.
class PrefsCommandTest : public testing::Test {
protected:
    Store store{TestProfile::makeDir("store")};
    Preferences prefs{store};
    int opened = 0;

    Outcome run(const QStringList& args) {
        QString out;
        QString err;
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        // The command receives a function instead of the preferences themselves, so it decides if
        // and when to ask for them. Each request raises the count, which lets a test prove that an
        // argument was refused before any preference was touched.
        PrefsCommand command([this]() -> Preferences& {
            ++opened;
            return prefs;
        });
        const int code = command.run(args, outStream, errStream);
        outStream.flush();
        errStream.flush();
        return {code, out, err};
    }
};

// One line per preference: key, tab, default value, newline. The text is compared whole, so a
// changed default, a new preference or a different order fails here. A list default may print as
// nothing (subtitleLoadOrder) or as [] (danmakuBlockList), and the two are not interchangeable.
const char* const kDefaultList =
    "lastUpdateVersion\t0\n"
    "danmakuOffsetTime\t0\n"
    "autoLoadCustomDanmaku\ttrue\n"
    "showDanmaku\ttrue\n"
    "checkUpdate\ttrue\n"
    "host\thttps://api.tovalu.example\n"
    "playerSpeed\t1\n"
    "showHomePageTips\ttrue\n"
    "danmakuStoreProportion\t25\n"
    "danmakuAlpha\t1\n"
    "fastMatch\ttrue\n"
    "subtitleSafeArea\ttrue\n"
    "danmakuCacheDay\t7\n"
    "danmakuFontSize\t20\n"
    "danmakuSpeed\t1\n"
    "danmakuDensity\t10\n"
    "playerMode\tnotRepeat\n"
    "subtitleLoadOrder\t\n"
    "danmakuBlockList\t[]\n"
    "danmakuShowScroll\ttrue\n"
    "danmakuShowTop\ttrue\n"
    "danmakuShowBottom\ttrue\n"
    "danmakuShowColored\ttrue\n"
    "danmakuMergeDuplicates\tfalse\n"
    "playerVolume\t100\n"
    "danmakuWaitBeforePlay\tfalse\n"
    "libraryFolders\t[]\n"
    "danmakuAvoidSubtitles\ttrue\n"
    "screenshotFolder\t\n"
    "danmakuDensityCurve\ttrue\n"
    "shortcuts\t\n"
    "decoderThreads\t0\n";

}  // namespace

TEST_F(PrefsCommandTest, ListShowsEveryPreferenceInTableOrder) {
    const Outcome o = run({"list"});
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.out, kDefaultList);
    EXPECT_EQ(o.err, "");
    // Nothing is saved yet, so each `get` prints the default that `list` shows.
    for (const QString& line : QString::fromUtf8(kDefaultList).split('\n', Qt::SkipEmptyParts)) {
        const QString key = line.section('\t', 0, 0);
        // Everything after the first tab is the expected value, so "playerSpeed\t1" expects "1"
        // and a newline. A preference with an empty default, such as shortcuts, expects a bare
        // newline.
        EXPECT_EQ(run({"get", key}).out, line.section('\t', 1) + "\n") << key.toStdString();
    }

    prefs.danmakuDensity.set(2.5F);
    prefs.setSubtitleLoadOrder(QStringList{"简体"});
    const QString listed = run({"list"}).out;
    // The newline on each side pins the complete line, so a longer number such as 2.50 would not
    // pass.
    EXPECT_TRUE(listed.contains("\ndanmakuDensity\t2.5\n")) << listed.toStdString();
    EXPECT_TRUE(listed.contains("\nsubtitleLoadOrder\t[\"简体\"]\n")) << listed.toStdString();
}

// Each case runs set, get and unset on one key, comparing what get prints with the normalised form
// and not with the input. For example 20.0 prints as 20, 3e0 as 3 and player mode 2 as
// repeatAllItem. JSON lists come back without blanks between items, and block rules lose their
// outer blanks while full-width letters are kept.
TEST_F(PrefsCommandTest, SetParsesByTypeGetPrintsItAndUnsetRestoresTheDefault) {
    struct Case {
        const char* key;
        QString value;
        QString printed;
    };
    const Case cases[] = {
        {"lastUpdateVersion", "12", "12"},
        {"danmakuOffsetTime", "-3", "-3"},
        {"autoLoadCustomDanmaku", "false", "false"},
        {"showDanmaku", "false", "false"},
        {"checkUpdate", "false", "false"},
        {"host", "http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"host", "https://[::1]:8443/api", "https://[::1]:8443/api"},
        {"playerSpeed", "1.5", "1.5"},
        {"playerSpeed", "0.5", "0.5"},  // both ends of every range are kept
        {"playerSpeed", "3", "3"},
        {"showHomePageTips", "false", "false"},
        {"danmakuStoreProportion", "100", "100"},
        {"danmakuAlpha", "0.25", "0.25"},
        {"fastMatch", "false", "false"},
        {"subtitleSafeArea", "false", "false"},
        {"danmakuCacheDay", "0", "0"},
        {"danmakuFontSize", "20.0", "20"},
        {"danmakuFontSize", "40", "40"},
        {"danmakuSpeed", "3e0", "3"},
        {"danmakuDensity", "1.1", "1.1"},  // shortest form of the float, not of its double
        {"playerMode", "2", "repeatAllItem"},
        {"playerMode", "repeatCurrentItem", "repeatCurrentItem"},
        {"subtitleLoadOrder", R"([ "简体", "繁體" ])", R"(["简体","繁體"])"},
        {"subtitleLoadOrder", "[]", "[]"},
        {"danmakuBlockList", R"([" 剧透 ", "/^2{3,}$/", "user:42", "ＡＢＣ"])",
         R"(["剧透","/^2{3,}$/","user:42","ＡＢＣ"])"},
        {"danmakuBlockList", "[]", "[]"},
        {"libraryFolders", R"(["/srv/动画", "/home/me/Anime"])", R"(["/srv/动画","/home/me/Anime"])"},
        {"danmakuShowScroll", "false", "false"},
        {"danmakuShowTop", "false", "false"},
        {"danmakuShowBottom", "false", "false"},
        {"danmakuShowColored", "false", "false"},
        {"danmakuMergeDuplicates", "true", "true"},
        {"playerVolume", "0", "0"},  // both ends of the range are kept
        {"playerVolume", "100", "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The result is dereferenced at once, so each key in the table must be one that the lookup
        // knows.
        const KeyName key = *keyNameFromString(c.key);
        const Outcome set = run({"set", c.key, c.value});
        EXPECT_EQ(set.code, 0) << set.err.toStdString();
        // The entry must exist even when the value equals the default, as with playerVolume 100 or
        // danmakuFontSize 20.0: setting a default still saves it. The lookup goes through the
        // persisted key because that can differ from the public name.
        EXPECT_TRUE(store.contains(persistedKey(key)));
        EXPECT_EQ(run({"get", c.key}).out, c.printed + "\n");

        EXPECT_EQ(run({"unset", c.key}).code, 0);
        // Unset removes the entry and does not write the default over it. This also lets a key
        // appear in several cases, each starting with nothing saved.
        EXPECT_FALSE(store.contains(persistedKey(key)));
    }
    EXPECT_EQ(run({"list"}).out, kDefaultList);

    run({"set", "danmakuDensity", "7.5"});
    // The public name danmakuDensity is saved as danmakuDensity_v2, and the value is read back
    // here as a float straight from the store.
    EXPECT_EQ(store.floatValue("danmakuDensity_v2"), 7.5F);
    run({"set", "fastMatch", "false"});
    EXPECT_FALSE(prefs.fastMatch.get());
}

TEST_F(PrefsCommandTest, BadInputExitsWithStatusTwoAndWritesNothing) {
    // The cases cover an empty command line, text of the wrong type, numbers out of range,
    // malformed lists and rules, keys the command does not offer, and wrong argument counts.
    // 2147483648 is one more than a 32-bit int holds, while -1 fits an int but not the preference.
    // danmakuDensity_v2 is refused because only public names are accepted, not persisted ones.
    const QStringList cases[] = {
        {},
        {"set", "danmakuCacheDay", "abc"},
        {"set", "danmakuCacheDay", "7 days"},
        {"set", "danmakuCacheDay", "2147483648"},
        {"set", "danmakuCacheDay", "-2147483649"},
        {"set", "danmakuCacheDay", "-1"},
        {"set", "danmakuCacheDay", "99999999999999999999999"},
        {"set", "danmakuCacheDay", "1.5"},
        {"set", "fastMatch", "maybe"},
        {"set", "fastMatch", "TRUE"},
        {"set", "playerSpeed", "fast"},
        {"set", "playerSpeed", "nan"},
        {"set", "playerSpeed", "inf"},
        {"set", "danmakuDensity", "1e39"},
        {"set", "playerMode", "3"},
        {"set", "playerMode", "-1"},
        {"set", "subtitleLoadOrder", "简体"},
        {"set", "subtitleLoadOrder", "[1]"},
        {"set", "subtitleLoadOrder", R"({"a":"b"})"},
        {"set", "danmakuBlockList", "剧透"},
        {"set", "danmakuBlockList", "[1]"},
        {"set", "danmakuBlockList", R"(["ok", "/(unclosed/"])"},  // one bad rule stores none
        {"set", "danmakuBlockList", R"(["//"])"},
        {"set", "danmakuBlockList", R"([""])"},
        {"set", "danmakuBlockList", R"(["user:"])"},
        {"set", "danmakuShowTop", "no"},
        {"set", "danmakuMergeDuplicates", "1"},
        {"set", "playerVolume", "101"},  // outside 0…100
        {"set", "playerVolume", "-1"},
        {"set", "playerVolume", "50.5"},
        {"set", "sendDanmakuType", "1"},
        {"set", "ftpLoginInfo", "x"},
        {"get", "smbLoginInfo"},
        {"get", "danmakuDensity_v2"},
        {"get", "nope"},
        {"unset", "webDavLoginInfo"},
        {"get"},
        {"set", "host"},
        {"get", "host", "extra"},
        {"set", "host", "a", "b"},
        {"list", "all"},
        {"frobnicate"},
    };
    for (const QStringList& args : cases) {
        const Outcome o = run(args);
        EXPECT_EQ(o.code, 2) << args.join(' ').toStdString();
        EXPECT_FALSE(o.err.isEmpty()) << args.join(' ').toStdString();
        EXPECT_EQ(o.out, "") << args.join(' ').toStdString();
    }
    EXPECT_EQ(opened, 0);  // the store was never even opened
    // The fixture's store exists whether or not the command asked for it, so it is also inspected
    // directly for each known key.
    for (KeyName key : allKeyNames()) {
        EXPECT_FALSE(store.contains(persistedKey(key)));
    }
}

// Every number has the range of its settings panel control, every text a shape; the refusal
// names it. Found by hand: huge font sizes grew memory without end, a huge display area showed
// no danmaku, a speed of 1e-320 played at normal speed with no danmaku, any host was taken.
TEST_F(PrefsCommandTest, ValuesOutsideTheirRangeOrShapeAreRefusedNamingIt) {
    // Each case pairs arguments with a fragment the error must contain. The kind of refusal
    // matters: 50.5 lies between 25 and 100 but is reported as not an integer, while 1e400 is
    // reported as out of range although no double can hold it. List items are counted from 1, so
    // the bad second entry is named as item 2.
    const struct {
        QStringList args;
        const char* said;
    } cases[] = {
        {{"set", "danmakuFontSize", "1e308"}, "超出范围（10 至 40）"},
        {{"set", "danmakuFontSize", "1e400"}, "超出范围（10 至 40）"},  // beyond a double too
        {{"set", "danmakuFontSize", "9.99"}, "超出范围（10 至 40）"},
        {{"set", "danmakuStoreProportion", "2147483647"}, "超出范围（25 至 100）"},
        {{"set", "danmakuStoreProportion", "50.5"}, "不是整数"},
        {{"set", "playerSpeed", "1e-320"}, "超出范围（0.5 至 3）"},
        {{"set", "playerSpeed", "1000"}, "超出范围（0.5 至 3）"},
        {{"set", "playerSpeed", "-inf"}, "超出范围（0.5 至 3）"},
        {{"set", "playerVolume", "2147483648"}, "超出范围（0 至 100）"},  // not the store's int range
        {{"set", "playerVolume", "99999999999999999999999"}, "超出范围（0 至 100）"},
        {{"set", "danmakuSpeed", "0"}, "超出范围（1 至 3）"},
        {{"set", "danmakuAlpha", "1.01"}, "超出范围（0 至 1）"},
        {{"set", "danmakuDensity", "1e39"}, "超出范围（1 至 10）"},  // beyond a float
        {{"set", "danmakuOffsetTime", "501"}, "超出范围（-500 至 500）"},
        {{"set", "danmakuCacheDay", "36501"}, "超出范围（0 至 36500）"},
        {{"set", "host", ""}, "不是 http 或 https 地址"},
        {{"set", "host", "http://[::1"}, "不是 http 或 https 地址"},
        {{"set", "host", "file:///etc/passwd"}, "不是 http 或 https 地址"},
        {{"set", "host", "api.tovalu.example"}, "不是 http 或 https 地址"},
        {{"set", "host", "https://"}, "缺少主机名"},
        // Where the player happened to start would decide where screenshots go.
        {{"set", "screenshotFolder", "Pictures/shots"}, "不是绝对路径"},
        {{"set", "screenshotFolder", "~/shots"}, "不是绝对路径"},
        // A lone surrogate written as a JSON escape: no text, not a failing store.
        {{"set", "subtitleLoadOrder", R"(["简体", "\ud800"])"}, "第 2 项含有无效的字符"},
        {{"set", "danmakuBlockList", R"(["\udc00x"])"}, "第 1 项含有无效的字符"},
        {{"set", "danmakuBlockList", R"(["a\u0000b"])"}, "控制字符（U+0000）"},
    };
    for (const auto& c : cases) {
        const Outcome o = run(c.args);
        EXPECT_EQ(o.code, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(o.err.contains(QString::fromUtf8(c.said))) << o.err.toStdString();
        // This fragment is the message for a failed write to the store; bad input must not be
        // reported that way.
        EXPECT_FALSE(o.err.contains("无法写入设置存储")) << o.err.toStdString();
    }
    // Checked before the list call below, which itself asks for the preferences and would raise
    // the count.
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(run({"list"}).out, kDefaultList);
    EXPECT_TRUE(run({"--help"}).out.contains("danmakuFontSize (10…40)"));
}

TEST_F(PrefsCommandTest, HelpPrintsUsageAndAnUnavailableStoreFailsTheWrite) {
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains("tovalu-prefs set KEY VALUE"));
    EXPECT_TRUE(help.out.contains("danmakuDensity"));

    const QString base = TestProfile::makeDir("blocked");
    QFile file(base + "/file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A regular file stands where the path needs a directory, so the store cannot be created
    // there, whatever permissions the test runs with.
    Store unavailable(base + "/file/store");
    Preferences fallback(unavailable);
    // Built by hand because run() always hands out the fixture's working preferences.
    PrefsCommand command([&]() -> Preferences& { return fallback; });
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    EXPECT_EQ(command.run({"set", "fastMatch", "false"}, outStream, errStream), 1);
    EXPECT_FALSE(err.isEmpty());
    EXPECT_EQ(command.run({"get", "fastMatch"}, outStream, errStream), 0);  // reads fall back on defaults
    outStream.flush();
    // Both calls write to the same string, so this also shows that the failed set printed nothing
    // to standard output. The value is the default true, not the false that could not be saved.
    EXPECT_EQ(out, "true\n");
}

// Uses no fixture: the tool runs in its own process and finds the store by itself, so this process
// reads and writes through the shared preferences instead. The default checks come before the
// writes and need a profile with no saved host or block list.
TEST(PrefsTool, RealBinaryRejectsBadInputAndSharesThePlayersStore) {
    const auto runTool = [](const QStringList& args) {
        QProcess process;
        process.start(TOVALU_PREFS_BINARY, args);
        EXPECT_TRUE(process.waitForFinished(30000));
        return Outcome{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                       QString::fromUtf8(process.readAllStandardError())};
    };
    const Outcome bad = runTool({"set", "danmakuCacheDay", "abc"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_TRUE(bad.err.contains("abc")) << bad.err.toStdString();
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(runTool({"get", "nope"}).code, 2);
    EXPECT_EQ(runTool({"get", "host"}).out, Preferences::kDefaultHost + "\n");  // nothing saved yet
    // The quantifier asks for at least 2 and at most 1 repeats, which is not a valid pattern. The
    // error has to quote the rule, and the list must still read as empty afterwards.
    const Outcome badPattern = runTool({"set", "danmakuBlockList", R"(["/a{2,1}/"])"});
    EXPECT_EQ(badPattern.code, 2);
    EXPECT_TRUE(badPattern.err.contains("/a{2,1}/")) << badPattern.err.toStdString();
    EXPECT_EQ(runTool({"get", "danmakuBlockList"}).out, "[]\n");

    EXPECT_EQ(runTool({"set", "danmakuCacheDay", "3"}).code, 0);
    // Sharing is tested both ways: the tool's 3 is read here, then the 2.5 set here is read by a
    // newly started tool.
    EXPECT_EQ(Preferences::shared().danmakuCacheDay.get(), 3);
    Preferences::shared().danmakuDensity.set(2.5F);
    EXPECT_EQ(runTool({"get", "danmakuDensity"}).out, "2.5\n");
}
