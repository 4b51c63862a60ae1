#include <gtest/gtest.h>

#include <QSettings>
#include <QVariantList>
#include <QVariantMap>
#include <algorithm>

#include "storage/HistoryManager.h"
#include "storage/LibraryStore.h"

namespace {

QVariant storedHistory(const QString& key = HistoryManager::storeKey) {
    QSettings settings("Tovalu", "Tovalu");
    return settings.value(key);
}

// As the previous release wrote it: the whole map under one key of the per-user settings.
void storeRaw(const QVariant& value) {
    QSettings settings("Tovalu", "Tovalu");
    settings.setValue(HistoryManager::storeKey, value);
    settings.sync();
}

QStringList settingsKeysStartingWith(const QString& prefix) {
    QStringList found;
    for (const QString& key : QSettings("Tovalu", "Tovalu").allKeys()) {
        if (key.startsWith(prefix)) {
            found << key;
        }
    }
    return found;
}

}  // namespace

TEST(HistoryManager, SavesReplacesAndWritesThrough) {
    HistoryManager& history = HistoryManager::shared();
    EXPECT_EQ(HistoryManager::storeKey, "TvlWatchTimeHistory");
    EXPECT_TRUE(history.storeObject().isEmpty());
    EXPECT_FALSE(history.storeObject().contains("1001"));

    history.saveWatchTime("1001", 0.25);
    EXPECT_EQ(history.storeObject().value("1001"), 0.25);
    history.saveWatchTime("1001", 0.5);
    history.saveWatchTime("2002", double(0.3F));
    EXPECT_EQ(history.storeObject().value("1001"), 0.5);
    EXPECT_EQ(LibraryStore::shared().watchPositions(),
              (QHash<QString, double>{{"1001", 0.5}, {"2002", double(0.3F)}}));

    history.removeWatchTime("1001");
    EXPECT_FALSE(history.storeObject().contains("1001"));
    history.removeWatchTime("404");  // a missing key is no fault

    HistoryManager restarted(LibraryStore::shared());  // a new run loads what the last one wrote
    EXPECT_EQ(restarted.storeObject(), (QHash<QString, double>{{"2002", double(0.3F)}}));
    // Nothing goes to the old place any more.
    EXPECT_FALSE(storedHistory().isValid());
}

TEST(HistoryManager, TheOldHistoryIsBroughtInOnceAndKept) {
    const QVariantMap old{{"1001", 0.5}, {"2002", 1}, {"3003", qlonglong(0)}};
    storeRaw(old);
    HistoryManager history(LibraryStore::shared());
    EXPECT_EQ(history.storeObject(), (QHash<QString, double>{{"1001", 0.5}, {"2002", 1.0}, {"3003", 0.0}}));
    EXPECT_FALSE(storedHistory().isValid());
    EXPECT_EQ(storedHistory(HistoryManager::storeKey + ".imported").toMap(), old);

    // Saved after the import, and still there for the next run: the backup is not read again.
    history.saveWatchTime("1001", 0.75);
    HistoryManager restarted(LibraryStore::shared());
    EXPECT_EQ(restarted.storeObject().value("1001"), 0.75);

    // The previous release run again in between writes a map of its own: that is newer, and
    // comes in beside the first backup.
    storeRaw(QVariantMap{{"1001", 0.125}});
    HistoryManager again(LibraryStore::shared());
    EXPECT_EQ(again.storeObject().value("1001"), 0.125);
    EXPECT_EQ(again.storeObject().value("2002"), 1.0);
    EXPECT_EQ(settingsKeysStartingWith(HistoryManager::storeKey + ".imported").size(), 2);
}

TEST(HistoryManager, AnOldValueOfTheWrongShapeIsMovedAsideAndNothingIsLost) {
    const QVariant wrongShapes[] = {
        QVariantList{0.5, 0.25},
        QVariantMap{{"1", 0.5}, {"2", QString("half")}},
        QVariantMap{{"1", QVariantList{0.5}}},
        QString("1=0.5"),
    };
    int kept = 0;
    for (const QVariant& wrong : wrongShapes) {
        storeRaw(wrong);
        testing::internal::CaptureStderr();
        HistoryManager history(LibraryStore::shared());
        EXPECT_TRUE(history.storeObject().isEmpty());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.rfind("HistoryManager: TvlWatchTimeHistory in ", 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_FALSE(storedHistory().isValid());
        const QStringList aside = settingsKeysStartingWith(HistoryManager::storeKey + ".corrupt-");
        ASSERT_EQ(aside.size(), ++kept);
        EXPECT_TRUE(std::any_of(aside.begin(), aside.end(),
                                [&](const QString& key) { return storedHistory(key) == wrong; }));
        history.saveWatchTime("7", 0.75);
        EXPECT_EQ(HistoryManager(LibraryStore::shared()).storeObject(),
                  (QHash<QString, double>{{"7", 0.75}}));
        history.removeWatchTime("7");
    }
}
