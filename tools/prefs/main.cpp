#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "prefs/PrefsCommand.h"
#include "storage/Preferences.h"
#include "support/AppIdentity.h"
#include "support/Translations.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The same application identity as the player, so both open the same store.
    AppIdentity::apply();
    // Messages in the player's language.
    Translations::install(Translations::systemLanguage());
    QTextStream out(stdout);
    QTextStream err(stderr);
    PrefsCommand command([]() -> Preferences& { return Preferences::shared(); });
    return command.run(QCoreApplication::arguments().mid(1), out, err);
}
