/*
 * Checks the typed preferences laid over a Store: their defaults and ranges, their persisted form,
 * and how changes are noticed. Preferences reads a value from the store once and then keeps it; a
 * successful write through this object, another one over the same store, the store itself or
 * another process must replace what is kept and raise changed(). Most tests use a store of their
 * own, writing on one side and looking on the other, while two use the shared instance and need it
 * to start at the defaults. Stored values that do not fit read as a default without being
 * overwritten.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <functional>

#include "storage/Preferences.h"
#include "support/TestProfile.h"

using tovalu::test::TestProfile;

// This reads the process-wide instance, so it holds only while nothing has been written to the
// profile's store before it runs.
TEST(Preferences, FreshStoreReadsEveryDefault) {
    Preferences& prefs = Preferences::shared();
    EXPECT_EQ(&prefs, &Preferences::shared());
    EXPECT_EQ(&prefs.store(), &Store::shared());
    EXPECT_EQ(prefs.lastUpdateVersion.get(), QString("0"));
    EXPECT_EQ(prefs.danmakuOffsetTime.get(), 0);
    EXPECT_TRUE(prefs.autoLoadCustomDanmaku.get());
    EXPECT_TRUE(prefs.isShowDanmaku.get());
    EXPECT_TRUE(prefs.checkUpdate.get());
    EXPECT_EQ(prefs.host.get(), QString("https://api.tovalu.example"));
    EXPECT_EQ(prefs.playerSpeed.get(), 1.0);
    EXPECT_TRUE(prefs.showHomePageTips.get());
    EXPECT_EQ(prefs.danmakuStoreProportion.get(), 25);
    EXPECT_EQ(prefs.danmakuAlpha.get(), 1.0);
    EXPECT_TRUE(prefs.fastMatch.get());
    EXPECT_TRUE(prefs.subtitleSafeArea.get());
    EXPECT_EQ(prefs.danmakuCacheDay.get(), 7);
    EXPECT_EQ(prefs.danmakuFontSize.get(), 20.0);
    EXPECT_EQ(prefs.danmakuSpeed.get(), 1.0);
    EXPECT_EQ(prefs.danmakuDensity.get(), 10.0F);
    EXPECT_EQ(prefs.playerMode(), PlayerMode::notRepeat);
    // The order is optional, and false here means that none was set; the block list has no such
    // state and starts as a plain empty list.
    EXPECT_FALSE(prefs.subtitleLoadOrder());
    EXPECT_EQ(prefs.danmakuBlockList(), QStringList());
    EXPECT_TRUE(prefs.danmakuShowScroll.get());
    EXPECT_TRUE(prefs.danmakuShowTop.get());
    EXPECT_TRUE(prefs.danmakuShowBottom.get());
    EXPECT_TRUE(prefs.danmakuShowColored.get());
    EXPECT_FALSE(prefs.danmakuMergeDuplicates.get());
    EXPECT_EQ(prefs.playerVolume.get(), 100);
    EXPECT_TRUE(prefs.danmakuAvoidSubtitles.get());
}

TEST(Preferences, WritesAreReadBackFromTheStoreUnderTheirPersistedKeys) {
    Store store(TestProfile::makeDir("store"));
    Preferences prefs(store);

    prefs.danmakuDensity.set(2.5F);
    // The density is the one preference whose persisted key differs from its name, so both
    // spellings are checked: the value is under the first and nothing is under the second.
    EXPECT_EQ(store.floatValue("danmakuDensity_v2"), 2.5F);
    EXPECT_FALSE(store.contains("danmakuDensity"));
    // With the current key gone, only the old one holds a value. Reading 10 and not 3 shows that
    // there is no fallback to it.
    store.remove("danmakuDensity_v2");
    store.setFloat(3.0F, "danmakuDensity");  // the old key means nothing any more
    EXPECT_EQ(prefs.danmakuDensity.get(), 10.0F);

    prefs.host.set("http://127.0.0.1:8080");
    EXPECT_EQ(prefs.host.get(), QString("http://127.0.0.1:8080"));
    prefs.fastMatch.set(false);
    EXPECT_FALSE(prefs.fastMatch.get());
    prefs.isShowDanmaku.set(false);
    // The member is called isShowDanmaku, but its key in the store is showDanmaku.
    EXPECT_EQ(store.boolValue("showDanmaku"), false);
    prefs.danmakuOffsetTime.set(-3);
    EXPECT_EQ(prefs.danmakuOffsetTime.get(), -3);

    // A write through the store, or through another Preferences over it, is seen by the next read.
    store.setInt(30, "danmakuCacheDay");
    EXPECT_EQ(prefs.danmakuCacheDay.get(), 30);
    Preferences other(store);
    other.playerSpeed.set(1.5);
    EXPECT_EQ(prefs.playerSpeed.get(), 1.5);
    store.remove("playerSpeed");
    // prefs has just read 1.5 and kept it, so getting 1.0 here shows that a removal drops the kept
    // value too.
    EXPECT_EQ(prefs.playerSpeed.get(), 1.0);
}

// Whoever writes a value, the next read sees it and changed() names it once; a value is read
// from the store once and then kept.
TEST(Preferences, EveryWriteIsAnnouncedAndSeenByTheNextRead) {
    Store store(TestProfile::makeDir("store"));
    Preferences prefs(store);
    Preferences other(store);
    QList<KeyName> seen;
    // A lambda connected without a context object runs directly inside the emitting call, so seen
    // is already filled when the write returns.
    QObject::connect(&prefs, &Preferences::changed, [&seen](KeyName key) { seen.append(key); });
    // The rows run in order and build on each other: the first sets the font size to 30, and only
    // because of that can the second see its removal turn 30 back into 20. A new row must change
    // the value that the rows before it left, or the first check in the loop fails.
    const struct {
        const char* how;
        KeyName key;
        std::function<void()> write;
        std::function<bool()> readsTheNewValue;
    } cases[] = {
        {"through it", KeyName::danmakuFontSize, [&] { prefs.danmakuFontSize.set(30); },
         [&] { return prefs.danmakuFontSize.get() == 30.0; }},
        {"a removal: the default again", KeyName::danmakuFontSize, [&] { store.remove("danmakuFontSize"); },
         [&] { return prefs.danmakuFontSize.get() == 20.0; }},
        {"through another over the same store", KeyName::danmakuSpeed, [&] { other.danmakuSpeed.set(2); },
         [&] { return prefs.danmakuSpeed.get() == 2.0; }},
        {"straight into the store, under the persisted key", KeyName::danmakuDensity,
         [&] { store.setFloat(5, "danmakuDensity_v2"); }, [&] { return prefs.danmakuDensity.get() == 5.0F; }},
        {"the play mode", KeyName::playerMode, [&] { other.setPlayerMode(PlayerMode::repeatAllItem); },
         [&] { return prefs.playerMode() == PlayerMode::repeatAllItem; }},
        {"the block list", KeyName::danmakuBlockList, [&] { other.setDanmakuBlockList({"剧透"}); },
         [&] { return prefs.danmakuBlockList() == QStringList{"剧透"} && prefs.danmakuBlockListData(); }},
        {"the subtitle order", KeyName::subtitleLoadOrder,
         [&] { other.setSubtitleLoadOrder(QStringList{"sc"}); },
         [&] { return prefs.subtitleLoadOrder() == QStringList{"sc"}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // This read also loads the old value into prefs. Without it the read after the write would
        // go to the store anyway, and a kept value that was not refreshed would go unnoticed.
        EXPECT_FALSE(c.readsTheNewValue());  // and keeps the value it read
        seen.clear();
        c.write();
        // Comparing whole lists catches a missing announcement, a second one and one for the wrong
        // key alike.
        EXPECT_EQ(seen, QList<KeyName>{c.key});
        EXPECT_TRUE(c.readsTheNewValue());
        // The count is taken after the first read of the new value, which may still go to the
        // store; the repeat after it may not.
        const quint64 reads = store.readCount();
        EXPECT_TRUE(c.readsTheNewValue());
        EXPECT_EQ(store.readCount(), reads) << "read again from the store";
    }
    // Keys of no preference, the density's old key among them, are nobody's change.
    seen.clear();
    // This key is the name of KeyName::danmakuDensity but not its persisted key, so changes must
    // be matched by persisted key, not by name.
    store.setFloat(3, "danmakuDensity");
    store.setInt(1, "someoneElsesKey");
    EXPECT_TRUE(seen.isEmpty());
}

TEST(Preferences, KeptValuesCostNoStoreReadAndAWriteKeepsWhatItWrote) {
    Store store(TestProfile::makeDir("store"));
    Preferences prefs(store);
    // Covers plain preferences as well as the mode, the block list and the subtitle order, which
    // have accessors of their own.
    const auto readAll = [&] {
        (void)prefs.danmakuFontSize.get();
        (void)prefs.danmakuDensity.get();
        (void)prefs.host.get();
        (void)prefs.isShowDanmaku.get();
        (void)prefs.playerMode();
        (void)prefs.danmakuBlockList();
        (void)prefs.subtitleLoadOrder();
    };
    // The first round may go to the store for each value, so the baseline is taken after it. The
    // loop then makes 7 x 1000 reads that must add nothing to the count.
    readAll();
    const quint64 reads = store.readCount();
    for (int i = 0; i < 1000; ++i) {
        readAll();
    }
    EXPECT_EQ(store.readCount(), reads);
    // A successful write has to put its value straight into what is kept. If it only dropped the
    // old one, the reads below would go back to the store and raise the count.
    EXPECT_TRUE(prefs.danmakuFontSize.set(24));
    EXPECT_TRUE(prefs.host.set("http://127.0.0.1:8080"));
    prefs.setPlayerMode(PlayerMode::repeatCurrentItem);
    EXPECT_EQ(prefs.danmakuFontSize.get(), 24.0);
    EXPECT_EQ(prefs.host.get(), QString("http://127.0.0.1:8080"));
    EXPECT_EQ(prefs.playerMode(), PlayerMode::repeatCurrentItem);
    // Still the baseline from before the loop, so neither the three writes nor the reads after
    // them may have read from the store.
    EXPECT_EQ(store.readCount(), reads);
}

// A store that takes no write: the value read before stays, and nobody is told of a change.
TEST(Preferences, AWriteTheStoreRefusesKeepsTheValueAndAnnouncesNothing) {
    const QString base = TestProfile::makeDir("blocked");
    QFile file(base + "/file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The path runs through a regular file, so the folder cannot be created whatever rights the
    // test runs with; taking away write permission would not stop a privileged user.
    Store store(base + "/file/store");
    ASSERT_FALSE(store.available());
    Preferences prefs(store);
    QList<KeyName> seen;
    QObject::connect(&prefs, &Preferences::changed, [&seen](KeyName key) { seen.append(key); });
    EXPECT_EQ(prefs.danmakuFontSize.get(), 20.0);
    // set() reports the refusal, and the old value must still be there afterwards, so the new one
    // may be kept only once the store has taken it.
    EXPECT_FALSE(prefs.danmakuFontSize.set(30));
    EXPECT_EQ(prefs.danmakuFontSize.get(), 20.0);
    // The result of this setter is not looked at, so the unchanged mode and the empty list of
    // announcements are what show the refusal.
    prefs.setPlayerMode(PlayerMode::repeatAllItem);
    EXPECT_EQ(prefs.playerMode(), PlayerMode::notRepeat);
    EXPECT_TRUE(seen.isEmpty());
}

// The player's preferences follow the file: tovalu-prefs writing the same store while the player
// runs is seen by the next read and announced, once per value that changed; an unset reads the
// default again.
TEST(Preferences, AnEditByTheToolWhileThePlayerRunsIsAnnounced) {
    // The shared instance must start at its defaults here. The test ends by unsetting the font
    // size, which leaves the default for whatever runs next.
    Preferences& prefs = Preferences::shared();
    EXPECT_EQ(prefs.danmakuFontSize.get(), 20.0);
    EXPECT_TRUE(prefs.fastMatch.get());
    QList<KeyName> seen;
    const QMetaObject::Connection connection =
        QObject::connect(&prefs, &Preferences::changed, [&seen](KeyName key) { seen.append(key); });
    // Waits for the tool to exit, so its write is finished before anything is checked. The test
    // works only if the tool opens the same store as Preferences::shared().
    const auto runTool = [](const QStringList& args) {
        QProcess process;
        process.start(TOVALU_PREFS_BINARY, args);
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    };

    // The next read sees it, before the event loop has run.
    runTool({"set", "danmakuFontSize", "32"});
    // waitForFinished() does not run this thread's event loop, so no file notification can have
    // been handled yet. The read itself has to notice the other process's write, and it announces
    // the change before returning.
    EXPECT_EQ(prefs.danmakuFontSize.get(), 32.0);
    EXPECT_EQ(seen, QList<KeyName>{KeyName::danmakuFontSize});
    EXPECT_TRUE(prefs.fastMatch.get());

    // And without a read, it is announced from the event loop.
    seen.clear();
    runTool({"unset", "danmakuFontSize"});
    // Runs the event loop until the announcement arrives or the wait times out. No preference is
    // read in between, since a read would announce the change itself and hide a notification that
    // never came.
    QTRY_VERIFY(!seen.isEmpty());
    EXPECT_EQ(seen, QList<KeyName>{KeyName::danmakuFontSize});
    EXPECT_EQ(prefs.danmakuFontSize.get(), 20.0);
    // The shared instance outlives this test, while the lambda refers to the local list; left
    // connected, a later change would write to a list that is gone.
    QObject::disconnect(connection);
}

TEST(Preferences, PlayerModeOutsideTheKnownModesPlaysWithoutRepeating) {
    Store store(TestProfile::makeDir("store"));
    Preferences prefs(store);
    // The known modes are 0 to 2. Around them stand the nearest values on either side and the two
    // ends of a 32-bit int, all of which must read as notRepeat.
    const std::pair<qint64, PlayerMode> cases[] = {
        {0, PlayerMode::notRepeat},
        {1, PlayerMode::repeatCurrentItem},
        {2, PlayerMode::repeatAllItem},
        {3, PlayerMode::notRepeat},
        {-1, PlayerMode::notRepeat},
        {2147483647, PlayerMode::notRepeat},
        {-2147483648LL, PlayerMode::notRepeat},
    };
    for (const auto& [stored, expected] : cases) {
        store.setInt(stored, "playerMode");
        EXPECT_EQ(prefs.playerMode(), expected) << stored;
    }
    prefs.setPlayerMode(PlayerMode::repeatCurrentItem);
    EXPECT_EQ(store.intValue("playerMode"), 1);
}

// Values written into the store by other means (an earlier version, a hand edit) that no
// setting takes read as the default, and say so once, not on every read.
TEST(Preferences, StoredValuesOutsideTheirRangeReadAsTheDefaultWithOneLine) {
    Store store(TestProfile::makeDir("store"));
    Preferences prefs(store);
    // Reads twice under one capture and returns the first result as text. The second read must
    // give the same result without another line, so the fallback has to be kept like any good
    // value. The key passed in is the name the message uses, which for the density is not the key
    // it is stored under.
    const auto readOnce = [&](const std::function<QString()>& read, const char* key) {
        SCOPED_TRACE(key);
        testing::internal::CaptureStdout();
        const QString first = read();
        const QString second = read();  // no second line for the same value
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.rfind(std::string("读取 ") + key + " 失败 error: ", 0), 0u) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_EQ(first, second);
        return first;
    };
    // Turns numbers into text so that one helper serves both them and the host: 20.0 becomes "20".
    const auto number = [](double v) { return QString::number(v); };
    store.setDouble(1e308, "danmakuFontSize");  // grew memory without end
    EXPECT_EQ(readOnce([&] { return number(prefs.danmakuFontSize.get()); }, "danmakuFontSize"), "20");
    store.setInt(2147483647, "danmakuStoreProportion");  // overflowed the layout: no danmaku
    EXPECT_EQ(readOnce([&] { return number(prefs.danmakuStoreProportion.get()); }, "danmakuStoreProportion"),
              "25");
    // 1e-320 is tiny but still above zero, so a check for a positive speed would let it through;
    // the lower bound of 0.5 does not.
    store.setDouble(1e-320, "playerSpeed");  // played at normal speed, no danmaku
    EXPECT_EQ(readOnce([&] { return number(prefs.playerSpeed.get()); }, "playerSpeed"), "1");
    // The same key with a new bad value must give a line again: the silence is per stored value,
    // not per preference.
    store.setDouble(1000, "playerSpeed");  // above what the desktop bus may be told
    EXPECT_EQ(readOnce([&] { return number(prefs.playerSpeed.get()); }, "playerSpeed"), "1");
    store.setDouble(-0.5, "danmakuAlpha");
    EXPECT_EQ(readOnce([&] { return number(prefs.danmakuAlpha.get()); }, "danmakuAlpha"), "1");
    store.setFloat(0.5F, "danmakuDensity_v2");
    EXPECT_EQ(readOnce([&] { return number(prefs.danmakuDensity.get()); }, "danmakuDensity"), "10");
    // One step below the minimum of -500. The result is the default 0, not the nearest end of the
    // range: a value outside is dropped, not clamped. In the same way the alpha of -0.5 above
    // gives 1 and not 0.
    store.setInt(-501, "danmakuOffsetTime");
    EXPECT_EQ(readOnce([&] { return number(prefs.danmakuOffsetTime.get()); }, "danmakuOffsetTime"), "0");
    store.setInt(101, "playerVolume");
    EXPECT_EQ(readOnce([&] { return number(prefs.playerVolume.get()); }, "playerVolume"), "100");
    // In turn: nothing at all, an IPv6 bracket that is never closed, a scheme that is not http or
    // https, and a scheme with no host after it.
    for (const char* host : {"", "http://[::1", "file:///etc/passwd", "https://"}) {
        store.setString(QString::fromUtf8(host), "host");
        EXPECT_EQ(readOnce([&] { return prefs.host.get(); }, "host"), Preferences::kDefaultHost) << host;
    }

    // The ends of each range are values, and the value is still in the store to be looked at.
    store.setDouble(40, "danmakuFontSize");
    EXPECT_EQ(prefs.danmakuFontSize.get(), 40.0);
    store.setInt(100, "danmakuStoreProportion");
    EXPECT_EQ(prefs.danmakuStoreProportion.get(), 100);
    EXPECT_EQ(store.stringValue("host"), QString("https://"));
}

TEST(Preferences, EveryNumericPreferenceHasTheRangeOfItsControl) {
    const struct {
        KeyName key;
        double minimum;
        double maximum;
    } cases[] = {
        {KeyName::danmakuFontSize, 10, 40},  // the settings panels' sliders
        {KeyName::danmakuSpeed, 1, 3},
        {KeyName::danmakuAlpha, 0, 1},
        {KeyName::danmakuStoreProportion, 25, 100},
        {KeyName::danmakuDensity, 1, 10},
        {KeyName::playerSpeed, 0.5, 3},
        {KeyName::danmakuOffsetTime, -500, 500},  // the stepper
        {KeyName::danmakuCacheDay, 0, 36500},     // the dialog
        {KeyName::playerVolume, 0, 100},
    };
    for (const auto& c : cases) {
        // The ends are inclusive, and some defaults sit right on one: 25 is the minimum of
        // danmakuStoreProportion and 10 the maximum of danmakuDensity. Narrowing a range past its
        // default would make the default itself a value that does not fit.
        const std::optional<PreferenceRange> range = Preferences::range(c.key);
        ASSERT_TRUE(range) << rawValue(c.key).toStdString();
        EXPECT_EQ(range->minimum, c.minimum);
        EXPECT_EQ(range->maximum, c.maximum);
    }
    // The host is text and has no range; hostProblem() judges it instead, and an empty result
    // means that it is accepted. A plain http address with a port and a path passes.
    EXPECT_FALSE(Preferences::range(KeyName::host));
    EXPECT_FALSE(Preferences::hostProblem("https://api.tovalu.example"));
    EXPECT_FALSE(Preferences::hostProblem("http://127.0.0.1:8080/base"));
}

TEST(Preferences, SubtitleLoadOrderRoundTripsAndAbsentRemovesTheKey) {
    Store store(TestProfile::makeDir("store"));
    Preferences prefs(store);
    prefs.setSubtitleLoadOrder(QStringList{"简体", "sc"});
    EXPECT_EQ(prefs.subtitleLoadOrder(), QStringList({"简体", "sc"}));
    // The exact bytes are checked because this is the persisted form: a compact JSON array with
    // the text as plain UTF-8, not as escapes.
    EXPECT_EQ(store.dataValue("subtitleLoadOrder"), QByteArray(R"(["简体","sc"])"));

    prefs.setSubtitleLoadOrder(QStringList{});
    EXPECT_EQ(prefs.subtitleLoadOrder(), QStringList());  // an empty order is still an order

    // Clearing the order has to remove the key, since an empty array would read back as an order
    // with no entries.
    prefs.setSubtitleLoadOrder(std::nullopt);
    EXPECT_FALSE(store.contains("subtitleLoadOrder"));
    EXPECT_FALSE(prefs.subtitleLoadOrder());
}

TEST(Preferences, UndecodableSubtitleLoadOrderReadsAbsentWithADebugLine) {
    Store store(TestProfile::makeDir("store"));
    Preferences prefs(store);
    // One bad element spoils the whole array: ["a",null] reads as no order, not as an order of
    // just "a". A value of no bytes is also undecodable and gets its line, unlike a key that is
    // not there.
    for (const QByteArray& bytes : {QByteArray("not json"), QByteArray(R"({"a":"b"})"), QByteArray("[1,2]"),
                                    QByteArray(R"(["a",null])"), QByteArray("\"a\""), QByteArray()}) {
        store.setData(bytes, "subtitleLoadOrder");
        testing::internal::CaptureStdout();
        EXPECT_FALSE(prefs.subtitleLoadOrder()) << bytes.toStdString();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.rfind("读取 subtitleLoadOrder 失败 error: ", 0), 0u) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    }
}

TEST(Preferences, DanmakuBlockListRoundTripsAndABadStoredValueReadsEmptyWithADebugLine) {
    Store store(TestProfile::makeDir("store"));
    Preferences prefs(store);
    prefs.setDanmakuBlockList({"剧透", "/a+/", "user:1"});
    // The three entries differ in form, a word, a pattern between slashes and a user entry, yet
    // each is stored exactly as given.
    EXPECT_EQ(store.dataValue("danmakuBlockList"), QByteArray(R"(["剧透","/a+/","user:1"])"));
    EXPECT_EQ(prefs.danmakuBlockList(), QStringList({"剧透", "/a+/", "user:1"}));
    // Set away from its default of true, so that the check after the loop can tell a setting that
    // survived from one that was reset.
    prefs.danmakuShowTop.set(false);

    for (const QByteArray& bytes : {QByteArray("not json"), QByteArray(R"({"a":"b"})"), QByteArray("[1]"),
                                    QByteArray(R"(["a",null])"), QByteArray("\"a\""), QByteArray()}) {
        store.setData(bytes, "danmakuBlockList");
        testing::internal::CaptureStdout();
        // The result looks the same as having no block list, so the line on stdout is the only
        // sign that a stored list was not used.
        EXPECT_EQ(prefs.danmakuBlockList(), QStringList()) << bytes.toStdString();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.rfind("读取 danmakuBlockList 失败 error: ", 0), 0u) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    }
    // Nothing else is lost, and the bad value is still there to be looked at.
    EXPECT_FALSE(prefs.danmakuShowTop.get());
    EXPECT_EQ(store.dataValue("danmakuBlockList"), QByteArray());
    // U+D800 is half of a surrogate pair and cannot stand alone. One such entry stops the whole
    // write, so "x" is not saved without it.
    prefs.setDanmakuBlockList({"x", QString(QChar(0xD800))});  // no UTF-8 form: nothing written
    EXPECT_EQ(store.dataValue("danmakuBlockList"), QByteArray());
}

TEST(Preferences, SubtitleLoadOrderThatCannotBeEncodedLeavesTheStoredOrder) {
    Store store(TestProfile::makeDir("store"));
    Preferences prefs(store);
    prefs.setSubtitleLoadOrder(QStringList{"kept"});
    testing::internal::CaptureStdout();
    // The refusal is reported with the prefix for setting, not the one for reading, and neither
    // the store nor the kept value may take on the part that could be encoded.
    prefs.setSubtitleLoadOrder(QStringList{"ok", QString(QChar(0xD800))});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("设置 subtitleLoadOrder 失败 error: ", 0), 0u) << out;
    EXPECT_EQ(prefs.subtitleLoadOrder(), QStringList{"kept"});
}

TEST(KeyName, RawValuesAreTheCaseNamesAndOnlyThoseParse) {
    // The list has to follow the order of allKeyNames(), because the loop below compares by index.
    // A new key needs its name added here at the same position.
    const QStringList names = {"fastMatch",
                               "subtitleSafeArea",
                               "danmakuCacheDay",
                               "danmakuFontSize",
                               "danmakuSpeed",
                               "danmakuAlpha",
                               "danmakuStoreProportion",
                               "showHomePageTips",
                               "playerSpeed",
                               "playerMode",
                               "checkUpdate",
                               "sendDanmakuType",
                               "sendDanmakuColor",
                               "showDanmaku",
                               "autoLoadCustomDanmaku",
                               "danmakuOffsetTime",
                               "smbLoginInfo",
                               "webDavLoginInfo",
                               "ftpLoginInfo",
                               "subtitleLoadOrder",
                               "danmakuDensity",
                               "host",
                               "lastUpdateVersion",
                               "danmakuBlockList",
                               "danmakuShowScroll",
                               "danmakuShowTop",
                               "danmakuShowBottom",
                               "danmakuShowColored",
                               "danmakuMergeDuplicates",
                               "playerVolume",
                               "danmakuWaitBeforePlay",
                               "libraryFolders",
                               "danmakuAvoidSubtitles",
                               "screenshotFolder",
                               "danmakuDensityCurve",
                               "shortcuts",
                               "decoderThreads"};
    // Stops the test on a mismatch, since the loop would otherwise index past the end of the
    // shorter list.
    ASSERT_EQ(allKeyNames().size(), size_t(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        const KeyName key = allKeyNames()[i];
        EXPECT_EQ(rawValue(key), names[i]);
        EXPECT_EQ(keyNameFromString(names[i]), key);
        EXPECT_EQ(persistedKey(key), key == KeyName::danmakuDensity ? "danmakuDensity_v2" : names[i]);
    }
    // Near misses: a persisted key, nothing, another case, a trailing space and a member name.
    // Parsing takes the exact name and does no trimming or case folding.
    for (const char* other : {"danmakuDensity_v2", "", "FastMatch", "fastMatch ", "isShowDanmaku"}) {
        EXPECT_FALSE(keyNameFromString(other)) << other;
    }
}

TEST(PlayerMode, RawValuesTitlesAndParsing) {
    // The order matters, as the loop below expects each mode's raw value, which is what the store
    // holds, to equal its position in this list.
    ASSERT_EQ(allPlayerModes(), (std::vector<PlayerMode>{PlayerMode::notRepeat, PlayerMode::repeatCurrentItem,
                                                         PlayerMode::repeatAllItem}));
    const QStringList titles = {"自动播放（不循环）", "视频洗脑循环", "重复整个列表"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rawValue(allPlayerModes()[i]), i);
        EXPECT_EQ(playerModeFromRaw(i), allPlayerModes()[i]);
        EXPECT_EQ(title(allPlayerModes()[i]), titles[i]);
    }
    EXPECT_FALSE(playerModeFromRaw(3));
    EXPECT_FALSE(playerModeFromRaw(-1));
    EXPECT_FALSE(playerModeFromRaw(qint64(1) << 32));  // not taken for 0 by narrowing
}
