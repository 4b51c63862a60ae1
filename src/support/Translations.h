#pragma once

#include <QString>
#include <functional>

// The interface language. Every text is written in Chinese in the code; any other language gets
// the English translation built into the program.
//
// The environment decides: LANGUAGE first (a colon-separated list of
// preferences: the first entry that is Chinese or English wins, others are passed over since no
// translation exists for them), then the first set one of LC_ALL, LC_MESSAGES and LANG. A
// Chinese locale (zh, zh_CN.UTF-8, zh_TW, …) gives Chinese; anything else, an unset
// environment and the C/POSIX locales included, gives English.
class Translations {
public:
    enum class Language { chinese, english };

    // The value of an environment variable, empty when unset.
    using Environment = std::function<QString(const char* name)>;

    static Language languageFor(const Environment& environment);
    // languageFor over this process's environment.
    static Language systemLanguage();

    // Makes the running application (QCoreApplication or QApplication) speak language: installs
    // the built-in translation for English; for Chinese, Qt's own translation of its texts
    // (installQtTexts). False when the built-in translation could not be loaded (the texts then
    // stay Chinese); Qt's own texts missing leave them English and are no failure.
    static bool install(Language language);
    // Qt's own translation of its texts (qtbase, from the system's Qt translations) for language;
    // false when there is none to load (English needs none).
    static bool installQtTexts(Language language);
};
