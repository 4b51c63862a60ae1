#include <gtest/gtest.h>

#include <QSettings>

#include "storage/RecentFiles.h"

namespace {

QSettings defaults() {
    return QSettings(QStringLiteral("Tovalu"), QStringLiteral("Tovalu"));
}

}  // namespace

TEST(RecentFiles, NewestFirstOnceEachAndAtMostTen) {
    RecentFiles recent;
    EXPECT_TRUE(recent.paths().isEmpty());
    recent.add("/v/a.mkv");
    recent.add("/v/b.mkv");
    recent.add("/v/a.mkv");  // played again: back to the front, not twice
    recent.add(QString());   // nothing
    EXPECT_EQ(recent.paths(), (QStringList{"/v/a.mkv", "/v/b.mkv"}));
    for (int i = 0; i < 12; ++i) recent.add(QStringLiteral("/v/%1.mkv").arg(i));
    const QStringList paths = recent.paths();
    ASSERT_EQ(paths.size(), RecentFiles::kMaxCount);
    EXPECT_EQ(paths.first(), "/v/11.mkv");
    EXPECT_EQ(paths.last(), "/v/2.mkv");
    recent.clear();
    EXPECT_TRUE(RecentFiles().paths().isEmpty());
}

TEST(RecentFiles, PathsComeBackAsTheyWereWhateverTheyHold) {
    const QStringList cases = {
        "/v/one.mkv",                    // a list of one
        "/v/第01话 [简中].mkv",          // Chinese, spaces, brackets
        "/v/a, b.mkv",                   // the settings file's list separator
        "/v/\"quoted\" & 'single'.mkv",  // quotes and an ampersand
        "/v/@Variant(x).mkv",            // what the settings file uses as a type mark
    };
    for (const QString& path : cases) {
        RecentFiles().clear();
        RecentFiles().add(path);
        EXPECT_EQ(RecentFiles().paths(), QStringList{path}) << path.toStdString();
    }
    RecentFiles().clear();
    for (const QString& path : cases) RecentFiles().add(path);
    QStringList reversed(cases.rbegin(), cases.rend());
    EXPECT_EQ(RecentFiles().paths(), reversed);
}

TEST(RecentFiles, AStoredValueThatIsNoListReadsAsNoneAndIsReplaced) {
    const QList<QVariant> stored = {
        QVariant(42),                                               // a number
        QVariant(QVariantList{QVariant(1), QVariant("/v/a.mkv")}),  // a list with a number in it
        QVariant(QVariantMap{{"a", 1}}),                            // a map
    };
    for (const QVariant& value : stored) {
        defaults().setValue(RecentFiles::storeKey, value);
        EXPECT_TRUE(RecentFiles().paths().isEmpty()) << value.typeName();
        RecentFiles().add("/v/new.mkv");
        EXPECT_EQ(RecentFiles().paths(), QStringList{"/v/new.mkv"}) << value.typeName();
    }
}
