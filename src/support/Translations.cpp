/*
 * Chooses between two languages from environment values read through a passed-in function, then
 * attaches a translator to the application if one is needed. The application object must exist
 * before English is installed.
 */
#include "support/Translations.h"

#include <QCoreApplication>
#include <QTranslator>

namespace {

bool isChinese(const QString& locale) {
    return locale.startsWith(QLatin1String("zh"));
}

bool isEnglish(const QString& locale) {
    return locale.startsWith(QLatin1String("en"));
}

}  // namespace

Translations::Language Translations::languageFor(const Environment& environment) {
    // "fr:zh_CN:en" skips fr and gives Chinese; "fr:de" matches nothing and falls through to the
    // locale variables.
    for (const QString& entry : environment("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (isChinese(entry)) {
            return Language::chinese;
        }
        if (isEnglish(entry)) {
            return Language::english;
        }
    }
    // The first non-empty variable settles it: LC_ALL=de_DE gives English even when LANG is zh_CN.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString locale = environment(name);
        if (!locale.isEmpty()) {
            return isChinese(locale) ? Language::chinese : Language::english;
        }
    }
    return Language::english;
}

Translations::Language Translations::systemLanguage() {
    return languageFor([](const char* name) { return qEnvironmentVariable(name); });
}

bool Translations::install(Language language) {
    if (language == Language::chinese) {
        return true;
    }
    auto* app = QCoreApplication::instance();
    if (!app) {
        return false;
    }
    // Owned by the application, so that it lives exactly as long as the texts it translates.
    auto* translator = new QTranslator(app);
    if (!translator->load(QStringLiteral(":/i18n/tovalu_en.qm")) ||
        !QCoreApplication::installTranslator(translator)) {
        // Otherwise the unused translator would stay with its parent until the application ends.
        delete translator;
        return false;
    }
    return true;
}
