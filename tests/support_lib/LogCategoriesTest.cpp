#include <gtest/gtest.h>

#include "support/LogCategories.h"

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
