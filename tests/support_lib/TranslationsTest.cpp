#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMap>

#include "support/Translations.h"

namespace {

using Language = Translations::Language;

Language chosenUnder(const QMap<QString, QString>& variables) {
    return Translations::languageFor(
        [&](const char* name) { return variables.value(QString::fromLatin1(name)); });
}

}  // namespace

TEST(TranslationsTest, TheLocaleChoosesChineseOrEnglish) {
    struct Case {
        QMap<QString, QString> environment;
        Language expected;
    };
    const Case cases[] = {
        // Chinese in any region and encoding.
        {{{"LANG", "zh_CN.UTF-8"}}, Language::chinese},
        {{{"LANG", "zh_TW"}}, Language::chinese},
        {{{"LANG", "zh"}}, Language::chinese},
        // Every other language, and no language at all, is English.
        {{{"LANG", "en_US.UTF-8"}}, Language::english},
        {{{"LANG", "de_DE.UTF-8"}}, Language::english},
        {{{"LANG", "C.UTF-8"}}, Language::english},
        {{{"LANG", "POSIX"}}, Language::english},
        {{}, Language::english},
        // A variable set but empty does not count.
        {{{"LC_ALL", ""}, {"LANG", "zh_CN.UTF-8"}}, Language::chinese},
        // LC_ALL over LC_MESSAGES over LANG.
        {{{"LC_ALL", "en_GB.UTF-8"}, {"LC_MESSAGES", "zh_CN.UTF-8"}, {"LANG", "zh_CN.UTF-8"}},
         Language::english},
        {{{"LC_MESSAGES", "zh_CN.UTF-8"}, {"LANG", "en_US.UTF-8"}}, Language::chinese},
        {{{"LC_ALL", "zh_HK.UTF-8"}, {"LANG", "en_US.UTF-8"}}, Language::chinese},
        // LANGUAGE over all of them.
        {{{"LANGUAGE", "en"}, {"LC_ALL", "zh_CN.UTF-8"}}, Language::english},
        {{{"LANGUAGE", "zh_CN"}, {"LANG", "en_US.UTF-8"}}, Language::chinese},
        // Its list is read in order, passing over languages with no translation...
        {{{"LANGUAGE", "fr:zh_CN:en"}, {"LANG", "en_US.UTF-8"}}, Language::chinese},
        {{{"LANGUAGE", "fr:en_GB:zh"}, {"LANG", "zh_CN.UTF-8"}}, Language::english},
        // ...and when it names none of them, the locale decides.
        {{{"LANGUAGE", "fr:de"}, {"LANG", "zh_CN.UTF-8"}}, Language::chinese},
        {{{"LANGUAGE", ":"}, {"LANG", "zh_CN.UTF-8"}}, Language::chinese},
    };
    for (const Case& c : cases) {
        QStringList written;
        for (auto it = c.environment.begin(); it != c.environment.end(); ++it) {
            written.append(it.key() + "=" + it.value());
        }
        SCOPED_TRACE(written.join(' ').toStdString());
        EXPECT_EQ(chosenUnder(c.environment), c.expected);
    }
}

TEST(TranslationsTest, EnglishIsBuiltInAndChineseNeedsNoTranslation) {
    const char* context = "GlobalSettingViewController";
    ASSERT_TRUE(Translations::install(Language::chinese));
    EXPECT_EQ(QCoreApplication::translate(context, "设置"), QStringLiteral("设置"));
    ASSERT_TRUE(Translations::install(Language::english));
    EXPECT_EQ(QCoreApplication::translate(context, "设置"), QStringLiteral("Settings"));
    EXPECT_EQ(QCoreApplication::translate("PrefsCommand", "无法写入设置存储"),
              QStringLiteral("cannot write to the settings store"));
}

// Qt's own buttons in a Chinese dialog ("Cancel" in a QInputDialog) come from the system's Qt
// translations; the English interface keeps Qt's English.
TEST(TranslationsTest, ChineseAlsoTranslatesQtsOwnTexts) {
    const char* context = "QPlatformTheme";
    EXPECT_EQ(QCoreApplication::translate(context, "Cancel"), QStringLiteral("Cancel"));
    ASSERT_TRUE(Translations::install(Language::chinese));
    EXPECT_EQ(QCoreApplication::translate(context, "Cancel"), QStringLiteral("取消"));
    EXPECT_FALSE(Translations::installQtTexts(Language::english));
}
