#include <gtest/gtest.h>

#include "storage/Preferences.h"
#include "support/TestProfile.h"

using tovalu::test::TestProfile;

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
    EXPECT_FALSE(prefs.subtitleLoadOrder());
    EXPECT_EQ(prefs.danmakuBlockList(), QStringList());
    EXPECT_TRUE(prefs.danmakuShowScroll.get());
    EXPECT_TRUE(prefs.danmakuShowTop.get());
    EXPECT_TRUE(prefs.danmakuShowBottom.get());
    EXPECT_TRUE(prefs.danmakuShowColored.get());
    EXPECT_FALSE(prefs.danmakuMergeDuplicates.get());
    EXPECT_EQ(prefs.playerVolume.get(), 100);
}

TEST(Preferences, WritesAreReadBackFromTheStoreUnderTheirPersistedKeys) {
    Store store(TestProfile::makeDir("store"));
    Preferences prefs(store);

    prefs.danmakuDensity.set(12.5F);
    EXPECT_EQ(store.floatValue("danmakuDensity_v2"), 12.5F);
    EXPECT_FALSE(store.contains("danmakuDensity"));
    store.remove("danmakuDensity_v2");
    store.setFloat(3.0F, "danmakuDensity");  // the old key means nothing any more
    EXPECT_EQ(prefs.danmakuDensity.get(), 10.0F);

    prefs.host.set("");
    EXPECT_EQ(prefs.host.get(), QString(""));
    prefs.fastMatch.set(false);
    EXPECT_FALSE(prefs.fastMatch.get());
    prefs.isShowDanmaku.set(false);
    EXPECT_EQ(store.boolValue("showDanmaku"), false);
    prefs.danmakuOffsetTime.set(-3);
    EXPECT_EQ(prefs.danmakuOffsetTime.get(), -3);

    // No value is kept in memory: a write through the store, or through another Preferences
    // over it, is seen by the next read.
    store.setInt(30, "danmakuCacheDay");
    EXPECT_EQ(prefs.danmakuCacheDay.get(), 30);
    Preferences other(store);
    other.playerSpeed.set(1.5);
    EXPECT_EQ(prefs.playerSpeed.get(), 1.5);
    store.remove("playerSpeed");
    EXPECT_EQ(prefs.playerSpeed.get(), 1.0);
}

TEST(Preferences, PlayerModeOutsideTheKnownModesPlaysWithoutRepeating) {
    Store store(TestProfile::makeDir("store"));
    Preferences prefs(store);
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

TEST(Preferences, SubtitleLoadOrderRoundTripsAndAbsentRemovesTheKey) {
    Store store(TestProfile::makeDir("store"));
    Preferences prefs(store);
    prefs.setSubtitleLoadOrder(QStringList{"简体", "sc"});
    EXPECT_EQ(prefs.subtitleLoadOrder(), QStringList({"简体", "sc"}));
    EXPECT_EQ(store.dataValue("subtitleLoadOrder"), QByteArray(R"(["简体","sc"])"));

    prefs.setSubtitleLoadOrder(QStringList{});
    EXPECT_EQ(prefs.subtitleLoadOrder(), QStringList());  // an empty order is still an order

    prefs.setSubtitleLoadOrder(std::nullopt);
    EXPECT_FALSE(store.contains("subtitleLoadOrder"));
    EXPECT_FALSE(prefs.subtitleLoadOrder());
}

TEST(Preferences, UndecodableSubtitleLoadOrderReadsAbsentWithADebugLine) {
    Store store(TestProfile::makeDir("store"));
    Preferences prefs(store);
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
    EXPECT_EQ(store.dataValue("danmakuBlockList"), QByteArray(R"(["剧透","/a+/","user:1"])"));
    EXPECT_EQ(prefs.danmakuBlockList(), QStringList({"剧透", "/a+/", "user:1"}));
    prefs.danmakuShowTop.set(false);

    for (const QByteArray& bytes : {QByteArray("not json"), QByteArray(R"({"a":"b"})"), QByteArray("[1]"),
                                    QByteArray(R"(["a",null])"), QByteArray("\"a\""), QByteArray()}) {
        store.setData(bytes, "danmakuBlockList");
        testing::internal::CaptureStdout();
        EXPECT_EQ(prefs.danmakuBlockList(), QStringList()) << bytes.toStdString();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.rfind("读取 danmakuBlockList 失败 error: ", 0), 0u) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    }
    // Nothing else is lost, and the bad value is still there to be looked at.
    EXPECT_FALSE(prefs.danmakuShowTop.get());
    EXPECT_EQ(store.dataValue("danmakuBlockList"), QByteArray());
    prefs.setDanmakuBlockList({"x", QString(QChar(0xD800))});  // no UTF-8 form: nothing written
    EXPECT_EQ(store.dataValue("danmakuBlockList"), QByteArray());
}

TEST(Preferences, SubtitleLoadOrderThatCannotBeEncodedLeavesTheStoredOrder) {
    Store store(TestProfile::makeDir("store"));
    Preferences prefs(store);
    prefs.setSubtitleLoadOrder(QStringList{"kept"});
    testing::internal::CaptureStdout();
    prefs.setSubtitleLoadOrder(QStringList{"ok", QString(QChar(0xD800))});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("设置 subtitleLoadOrder 失败 error: ", 0), 0u) << out;
    EXPECT_EQ(prefs.subtitleLoadOrder(), QStringList{"kept"});
}

TEST(KeyName, RawValuesAreTheCaseNamesAndOnlyThoseParse) {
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
                               "playerVolume"};
    ASSERT_EQ(allKeyNames().size(), size_t(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        const KeyName key = allKeyNames()[i];
        EXPECT_EQ(rawValue(key), names[i]);
        EXPECT_EQ(keyNameFromString(names[i]), key);
        EXPECT_EQ(persistedKey(key), key == KeyName::danmakuDensity ? "danmakuDensity_v2" : names[i]);
    }
    for (const char* other : {"danmakuDensity_v2", "", "FastMatch", "fastMatch ", "isShowDanmaku"}) {
        EXPECT_FALSE(keyNameFromString(other)) << other;
    }
}

TEST(PlayerMode, RawValuesTitlesAndParsing) {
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
