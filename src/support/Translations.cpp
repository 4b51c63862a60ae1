/*
 * Turns environment variables into one of two languages, then hangs a matching translator on the
 * application object. Choosing needs no application and takes its variable lookup as a function,
 * so it can run on made-up values; installing returns false until a QCoreApplication exists.
 * Nothing here remembers the choice, so the caller carries it from one step to the other.
 */
#include "support/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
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
    // With "fr:en_GB:zh", fr is passed over, en_GB gives English and zh is never reached.
    for (const QString& entry : environment("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (isChinese(entry)) {
            return Language::chinese;
        }
        if (isEnglish(entry)) {
            return Language::english;
        }
    }
    // The first non-empty variable settles it, even in a third language: LC_ALL=fr_FR with
    // LANG=zh_CN gives English.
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

bool Translations::installQtTexts(Language language) {
    auto* app = QCoreApplication::instance();
    if (!app || language != Language::chinese) {
        return false;
    }
    // Qt's own buttons and dialogs ("Cancel", the file dialog) speak English by themselves.
    auto* translator = new QTranslator(app);
    // The locale is fixed, so zh_TW gets the zh_CN texts too.
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

bool Translations::install(Language language) {
    auto* app = QCoreApplication::instance();
    if (!app) {
        return false;
    }
    if (language == Language::chinese) {
        installQtTexts(language);
        return true;
    }
    // Owned by the application, so that it lives exactly as long as the texts it translates.
    auto* translator = new QTranslator(app);
    if (!translator->load(QStringLiteral(":/i18n/tovalu_en.qm")) ||
        !QCoreApplication::installTranslator(translator)) {
        // The application is its parent and would otherwise keep the unused translator until exit.
        delete translator;
        return false;
    }
    return true;
}
