#include <gtest/gtest.h>

#include "support/Diagnostic.h"
#include "support/LogCategories.h"
#include "support/StderrCapture.h"

using tovalu::test::stderrOf;

// Each subsystem's diagnostics: quiet in a normal run, on when a rule asks.
TEST(LogCategories, DebugIsOffUntilARuleTurnsItOn) {
    struct Case {
        const QLoggingCategory& (*category)();
        const char* name;
    };
    const Case cases[] = {
        {lcMedia, "tovalu.media"},      // the engine's life
        {lcNetwork, "tovalu.network"},  // the service client
        {lcPlayer, "tovalu.player"},    // the player screen
        {lcStorage, "tovalu.storage"},  // caches and stores
        {lcFiles, "tovalu.files"},      // reading local files
        {lcSession, "tovalu.session"},  // playback without a screen
    };
    for (const Case& c : cases) {
        const QLoggingCategory& category = c.category();
        EXPECT_STREQ(category.categoryName(), c.name);
        EXPECT_FALSE(category.isDebugEnabled()) << c.name;
        EXPECT_TRUE(category.isInfoEnabled()) << c.name;
        EXPECT_TRUE(category.isWarningEnabled()) << c.name;
    }
    QLoggingCategory::setFilterRules(QStringLiteral("tovalu.*.debug=true"));
    for (const Case& c : cases) EXPECT_TRUE(c.category().isDebugEnabled()) << c.name;
    QLoggingCategory::setFilterRules(QString());
    for (const Case& c : cases) EXPECT_FALSE(c.category().isDebugEnabled()) << c.name;
}

// A diagnostic line keeps its text, and a rule silences its subsystem's lines alone.
TEST(LogCategories, DiagnosticLinesKeepTheirTextAndFollowTheRules) {
    const auto write = [] {
        writeDiagnostic(lcStorage(), QStringLiteral("FileHashCache: 读不了"));
        writeDiagnostic(lcFiles(), QStringLiteral("读取文件出错: x"));
    };
    EXPECT_EQ(stderrOf(write), QByteArray("FileHashCache: 读不了\n读取文件出错: x\n"));
    QLoggingCategory::setFilterRules(QStringLiteral("tovalu.storage.warning=false"));
    EXPECT_EQ(stderrOf(write), QByteArray("读取文件出错: x\n"));
    QLoggingCategory::setFilterRules(QString());
}
