#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "files/LocalFile.h"
#include "media/PlayQueue.h"

namespace {

// Files that never need to exist: the queue only compares URLs.
FileRef file(const char* name) {
    return LocalFile::make(QUrl(QStringLiteral("file:///m/%1.mkv").arg(QLatin1String(name))));
}

QString nameOf(const FileRef& item) {
    return item ? item->url().fileName().chopped(4) : QStringLiteral("none");
}

TEST(PlayQueueTest, EachEntryIsListedOncePerUrl) {
    PlayQueue queue;
    EXPECT_TRUE(queue.add(file("a")));
    EXPECT_FALSE(queue.add(file("a")));  // another record, the same URL
    EXPECT_FALSE(queue.add(nullptr));

    // Making a listed file current lists it no second time, but the new record is current.
    const FileRef sameAsA = file("a");
    EXPECT_FALSE(queue.setCurrent(sameAsA));
    EXPECT_EQ(queue.current(), sameAsA);
    EXPECT_TRUE(queue.setCurrent(file("b")));
    ASSERT_EQ(queue.items().size(), 2u);

    // Removing goes by URL and leaves the current item alone.
    queue.remove(file("b"));
    ASSERT_EQ(queue.items().size(), 1u);
    EXPECT_EQ(nameOf(queue.items().front()), QStringLiteral("a"));
    EXPECT_EQ(nameOf(queue.current()), QStringLiteral("b"));
}

TEST(PlayQueueTest, ABigBatchListsEachUrlOnce) {
    // A folder of 20,000 files, then the same folder again with one new file.
    FileList folder;
    for (int i = 0; i < 20000; ++i) {
        folder.push_back(file(QByteArray::number(i).constData()));
    }
    PlayQueue queue;
    EXPECT_EQ(queue.add(folder), 20000u);
    folder.push_back(file("new"));
    folder.push_back(nullptr);
    EXPECT_EQ(queue.add(folder), 1u);
    ASSERT_EQ(queue.items().size(), 20001u);
    EXPECT_TRUE(queue.contains(file("19999")->url()));
    EXPECT_EQ(nameOf(queue.items().back()), QStringLiteral("new"));

    // Removed, it may come back.
    queue.remove(file("7"));
    EXPECT_FALSE(queue.contains(file("7")->url()));
    EXPECT_TRUE(queue.add(file("7")));
    EXPECT_EQ(nameOf(queue.items().back()), QStringLiteral("7"));
}

TEST(PlayQueueTest, NextFollowsTheListAndWrapsOnlyWhenAsked) {
    struct Case {
        std::vector<const char*> list;
        const char* current;  // made current (and so listed); nullptr: none
        bool removeCurrent;
        bool wrap;
        const char* next;  // nullptr: none
    };
    // clang-format off
    const Case cases[] = {
        {{}, nullptr, false, true, nullptr},                 // empty list, nothing current
        {{"a", "b"}, nullptr, false, true, nullptr},         // a list but nothing current
        {{"a", "b", "c"}, "a", false, false, "b"},           // first of three
        {{"a", "b", "c"}, "b", false, true, "c"},            // middle: wrap changes nothing
        {{"a", "b", "c"}, "c", false, false, nullptr},       // last without wrap
        {{"a", "b", "c"}, "c", false, true, "a"},            // last with wrap
        {{"a"}, "a", false, true, "a"},                      // a single item wraps onto itself
        {{"a", "b"}, "x", false, false, nullptr},            // a new current item is listed last
        {{"a", "b"}, "a", true, true, nullptr},              // current no longer listed
        {{"a"}, "a", true, true, nullptr},                   // list emptied under the current item
    };
    // clang-format on
    for (const Case& c : cases) {
        PlayQueue queue;
        for (const char* name : c.list) queue.add(file(name));
        if (c.current) queue.setCurrent(file(c.current));
        if (c.removeCurrent) queue.remove(file(c.current));
        EXPECT_EQ(nameOf(queue.next(c.wrap)), c.next ? QLatin1String(c.next) : QLatin1String("none"))
            << (c.current ? c.current : "no current") << " wrap " << c.wrap;
    }
}

// Steps that are not a reported position.
constexpr double kLoad = -100;       // the current item is made current (loaded) again
constexpr double kEndCalled = -200;  // the end is reached by hand (a seek past the end mark)

TEST(PlayQueueTest, TheEndAsksForTheNextItemOncePerPass) {
    struct Case {
        PlayMode mode;
        const char* current;  // in the list a, b; nullptr: none
        bool removeCurrent;
        std::vector<double> steps;  // reported positions, 1 for libVLC's ended state
        std::vector<const char*> asked;
    };
    using M = PlayMode;
    // clang-format off
    const Case cases[] = {
        // What each mode names at the end.
        {M::playOnce, "a", false, {1.0}, {}},
        {M::autoPlayNext, "a", false, {1.0}, {"b"}},
        {M::autoPlayNext, "b", false, {1.0}, {}},                  // last, no wrap
        {M::repeatCurrentItem, "b", false, {1.0}, {"b"}},
        {M::repeatList, "b", false, {1.0}, {"a"}},                 // last wraps
        {M::repeatList, "a", true, {1.0}, {}},                     // current no longer listed
        {M::repeatCurrentItem, "a", true, {1.0}, {"a"}},           // listed or not, it repeats
        {M::autoPlayNext, nullptr, false, {1.0}, {}},              // nothing current
        // The end mark: exactly 0.99 is the end, just below is not.
        {M::autoPlayNext, "a", false, {0.98999}, {}},
        {M::autoPlayNext, "a", false, {0.99}, {"b"}},
        // The ended event, then the stall timer's evaluation: one request.
        {M::autoPlayNext, "a", false, {0.995, 1.0, 1.0}, {"b"}},
        // A seek past the mark reaches the end by hand; the ended event after it asks no more.
        {M::repeatCurrentItem, "a", false, {kEndCalled, 0.999, 1.0}, {"a"}},
        // Back before the mark (the user sought back) arms the end again.
        {M::repeatCurrentItem, "a", false, {1.0, 0.5, 0.999}, {"a", "a"}},
        // So does no position at all (libVLC between media).
        {M::repeatCurrentItem, "a", false, {1.0, -1.0, 1.0}, {"a", "a"}},
        // Loading the item again arms it too, with no position in between.
        {M::repeatCurrentItem, "a", false, {1.0, kLoad, 1.0}, {"a", "a"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        PlayQueue queue;
        queue.setPlayMode(c.mode);
        queue.add(file("a"));
        queue.add(file("b"));
        if (c.current) queue.setCurrent(file(c.current));
        if (c.removeCurrent) queue.remove(file(c.current));

        QStringList asked;
        for (double step : c.steps) {
            FileRef next;
            if (step == kLoad) {
                queue.setCurrent(queue.current());
            } else if (step == kEndCalled) {
                next = queue.reachEnd();
            } else {
                next = queue.observe(step);
            }
            if (next) asked << nameOf(next);
        }
        QStringList expected;
        for (const char* name : c.asked) expected << QLatin1String(name);
        QStringList steps;
        for (double step : c.steps) steps << QString::number(step);
        EXPECT_EQ(asked, expected) << "mode " << int(c.mode) << " current "
                                   << (c.current ? c.current : "none") << " steps "
                                   << steps.join(' ').toStdString();
    }
}

}  // namespace
