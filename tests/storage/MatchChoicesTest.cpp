/*
 * Checks how the match chosen for a hash is remembered, read back, replaced and forgotten. The
 * first three tests put MatchChoices over a LibraryStore and a Store opened on one folder; choices
 * are written through it, while values set straight in the Store under storeKey() stand for older
 * data that the next read moves into the library. The last two tests need no folder and check only
 * the JSON form of a MatchChoice. Reading has to tell three results apart: an episode, a
 * deliberate choice of no danmaku, and no choice at all.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "storage/LibraryStore.h"
#include "storage/MatchChoices.h"
#include "storage/Store.h"
#include "support/TestProfile.h"

using tovalu::test::TestProfile;

namespace {

const QString kHash = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kOtherHash = QStringLiteral("fedcba9876543210fedcba9876543210");

}  // namespace

TEST(MatchChoices, ChoicesAreKeptPerHashAndReplaced) {
    const QString folder = TestProfile::makeDir("store");
    Store store(folder);
    LibraryStore library(folder);
    MatchChoices choices(library, store);
    EXPECT_EQ(choices.choiceFor(kHash), std::nullopt);

    const MatchChoice episode = MatchChoice::episode(123450005, "星屑旅人", "第5话 旧站台");
    ASSERT_TRUE(choices.remember(kHash, episode));
    EXPECT_EQ(choices.choiceFor(kHash), episode);
    EXPECT_EQ(choices.choiceFor(kOtherHash), std::nullopt);

    // Re-matching replaces the choice, here with playing without danmaku.
    ASSERT_TRUE(choices.remember(kHash, MatchChoice::noDanmaku()));
    EXPECT_EQ(choices.choiceFor(kHash), MatchChoice::noDanmaku());
    // Playing without danmaku is a stored choice of its own, so the optional holds a value here;
    // after forget() below it is empty.
    EXPECT_FALSE(choices.choiceFor(kHash)->isEpisode());

    choices.forget(kHash);
    EXPECT_EQ(choices.choiceFor(kHash), std::nullopt);
    // A value left under this key would be imported by the next read and bring the forgotten
    // choice back.
    EXPECT_FALSE(store.contains(MatchChoices::storeKey(kHash)));

    // Nothing to key by, or an episode without an id: nothing is written.
    EXPECT_FALSE(choices.remember(QString(), episode));
    EXPECT_FALSE(choices.remember(kOtherHash, MatchChoice::episode(0, "a", "b")));
    EXPECT_EQ(choices.choiceFor(kOtherHash), std::nullopt);
    EXPECT_EQ(choices.choiceFor(QString()), std::nullopt);
}

TEST(MatchChoices, ChoicesSurviveARestart) {
    const QString folder = TestProfile::makeDir("store");
    // 2^53 - 1 is at the top of the range where a double tells each integer from its neighbours,
    // so an id that passes through a JSON number must still come back exact.
    const MatchChoice episode = MatchChoice::episode(9007199254740991, "Show", "");
    {
        // The block closes all three objects before the folder is opened again, so the checks
        // below cannot be answered from what they held in memory.
        Store store(folder);
        LibraryStore library(folder);
        MatchChoices choices(library, store);
        ASSERT_TRUE(choices.remember(kHash, episode));
        ASSERT_TRUE(choices.remember(kOtherHash, MatchChoice::noDanmaku()));
    }
    Store store(folder);
    LibraryStore library(folder);
    MatchChoices choices(library, store);
    EXPECT_EQ(choices.choiceFor(kHash), episode);
    EXPECT_EQ(choices.choiceFor(kOtherHash), MatchChoice::noDanmaku());
}

// The values are written where and as the previous release kept them; each is brought into
// the library by the next read and kept aside under "matchChoice.imported/<hash>".
TEST(MatchChoices, AStoredValueThatIsNoChoiceReadsAsNoneWithOneLine) {
    const QString folder = TestProfile::makeDir("store");
    Store store(folder);
    LibraryStore library(folder);
    MatchChoices choices(library, store);
    ASSERT_TRUE(choices.remember(kOtherHash, MatchChoice::noDanmaku()));
    const QString key = MatchChoices::storeKey(kHash);
    struct Case {
        QByteArray bytes;
        const char* why;
    };
    // The rows work inwards from bytes that do not parse, through the root, the kind and the id,
    // to the title, so that each row fails on the one thing it names.
    const QList<Case> cases = {
        {"not json", "not JSON"},
        {"", "empty"},
        {R"(["episode", 5])", "not an object"},
        {R"({"kind": "later"})", "a kind this version does not know"},
        {R"({"episodeId": 5})", "no kind"},
        {R"({"kind": "episode"})", "an episode without its id"},
        {R"({"kind": "episode", "episodeId": "5"})", "an id as text"},
        {R"({"kind": "episode", "episodeId": 5.5})", "a fractional id"},
        {R"({"kind": "episode", "episodeId": -5})", "a negative id"},
        {R"({"kind": "episode", "episodeId": 1e300})", "an id past what a double holds exactly"},
        {R"({"kind": "episode", "episodeId": 5, "animeTitle": 7})", "a title that is no text"},
    };
    for (const Case& c : cases) {
        // From the second round on, the library already holds the previous round's bad bytes for
        // this hash, so the import has to overwrite them.
        store.setData(c.bytes, key);
        testing::internal::CaptureStdout();
        EXPECT_EQ(choices.choiceFor(kHash), std::nullopt) << c.why;
        const std::string out = testing::internal::GetCapturedStdout();
        // rfind with position 0 can match only at the start, which makes this a starts-with check.
        EXPECT_EQ(out.rfind("读取 matchChoice 失败 hash: " + kHash.toStdString(), 0), 0u)
            << c.why << ": " << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << c.why << ": " << out;
        // The value stays for the next choice to replace, and nothing else is touched.
        EXPECT_EQ(library.choiceBytes(kHash), c.bytes) << c.why;
        EXPECT_EQ(store.dataValue("matchChoice.imported/" + kHash), c.bytes) << c.why;
        EXPECT_FALSE(store.contains(key)) << c.why;
        EXPECT_EQ(choices.choiceFor(kOtherHash), MatchChoice::noDanmaku()) << c.why;
    }

    // A value of another kind under the key is no choice either.
    store.setString("episode 5", key);
    testing::internal::CaptureStdout();
    EXPECT_EQ(choices.choiceFor(kHash), std::nullopt);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;

    // Choosing again replaces the broken value.
    ASSERT_TRUE(choices.remember(kHash, MatchChoice::episode(5, "Show", "5")));
    EXPECT_EQ(choices.choiceFor(kHash), MatchChoice::episode(5, "Show", "5"));
}

TEST(MatchChoices, TitlesMayBeMissingFromAStoredEpisode) {
    QString error;
    // Missing titles become empty strings, whereas a title of the wrong type, as in the table
    // above, fails the whole value.
    EXPECT_EQ(MatchChoice::fromJson(R"({"kind": "episode", "episodeId": 42})", &error),
              MatchChoice::episode(42, "", ""))
        << error.toStdString();
    // What this version writes reads back, whatever the titles hold.
    const MatchChoice odd = MatchChoice::episode(7, "引号\"与\\反斜杠", QString("\n\t"));
    EXPECT_EQ(MatchChoice::fromJson(odd.toJson(), &error), odd) << error.toStdString();
}

TEST(MatchChoices, TheAnimeTypeTravelsWithTheChoiceAndMayBeAbsent) {
    QString error;
    const MatchChoice typed = MatchChoice::episode(7, "星海旅人", "第1话", "tvseries");
    EXPECT_EQ(MatchChoice::fromJson(typed.toJson(), &error), typed) << error.toStdString();
    // Choices kept before the type was: no type, and nothing written for one.
    EXPECT_FALSE(MatchChoice::episode(7, "a", "b").toJson().contains("animeType"));
    // A missing type reads as an empty string, but a type that is present must be text, so the 3
    // below gives no choice.
    EXPECT_EQ(MatchChoice::fromJson(R"({"kind": "episode", "episodeId": 7})", &error)->animeType, QString());
    EXPECT_FALSE(MatchChoice::fromJson(R"({"kind": "episode", "episodeId": 7, "animeType": 3})", &error));
}
