#include <gtest/gtest.h>

#include <QSettings>
#include <QVariantList>
#include <QVariantMap>

#include "storage/HistoryManager.h"

namespace {

QVariant storedHistory() {
    QSettings settings("Tovalu", "Tovalu");
    return settings.value(HistoryManager::storeKey);
}

void storeRaw(const QVariant& value) {
    QSettings settings("Tovalu", "Tovalu");
    settings.setValue(HistoryManager::storeKey, value);
    settings.sync();
}

}  // namespace

TEST(HistoryManager, SavesReplacesAndWritesTheWholeMapThrough) {
    HistoryManager& history = HistoryManager::shared();
    EXPECT_EQ(HistoryManager::storeKey, "TvlWatchTimeHistory");
    EXPECT_TRUE(history.storeObject().isEmpty());
    EXPECT_FALSE(history.storeObject().contains("1001"));

    history.saveWatchTime("1001", 0.25);
    EXPECT_EQ(history.storeObject().value("1001"), 0.25);
    history.saveWatchTime("1001", 0.5);
    history.saveWatchTime("2002", double(0.3F));
    EXPECT_EQ(history.storeObject().value("1001"), 0.5);

    const QVariant stored = storedHistory();
    ASSERT_EQ(stored.typeId(), QMetaType::QVariantMap);
    const QVariantMap map = stored.toMap();
    EXPECT_EQ(map.size(), 2);
    EXPECT_EQ(map.value("1001").typeId(), QMetaType::Double);
    EXPECT_EQ(map.value("2002").toDouble(), double(0.3F));

    history.removeWatchTime("1001");
    EXPECT_FALSE(history.storeObject().contains("1001"));

    HistoryManager restarted;  // a new run loads what the last one wrote
    EXPECT_EQ(restarted.storeObject(), (QHash<QString, double>{{"2002", double(0.3F)}}));
}

TEST(HistoryManager, RemovingAMissingKeyStillWritesTheMap) {
    HistoryManager history;
    EXPECT_FALSE(storedHistory().isValid());
    history.removeWatchTime("404");
    EXPECT_EQ(storedHistory().typeId(), QMetaType::QVariantMap);
    EXPECT_TRUE(storedHistory().toMap().isEmpty());
}

TEST(HistoryManager, ValueOfTheWrongShapeReadsEmptyAndIsReplacedByTheNextSave) {
    const QVariant wrongShapes[] = {
        QVariantList{0.5, 0.25},
        QVariantMap{{"1", 0.5}, {"2", QString("half")}},
        QVariantMap{{"1", QVariantList{0.5}}},
        QString("1=0.5"),
    };
    for (const QVariant& wrong : wrongShapes) {
        storeRaw(wrong);
        HistoryManager history;
        EXPECT_TRUE(history.storeObject().isEmpty());
        EXPECT_EQ(storedHistory(), wrong);  // loading alone changes nothing on disk
        history.saveWatchTime("7", 0.75);
        EXPECT_EQ(storedHistory().toMap(), (QVariantMap{{"7", 0.75}}));
    }
}
