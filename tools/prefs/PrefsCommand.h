#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>

class Preferences;

// The preferences from the command line: list, get, set and unset over the same Preferences the
// player uses. Arguments are checked in full before the store is opened, so a mistyped command
// writes nothing.
class PrefsCommand {
    Q_DECLARE_TR_FUNCTIONS(PrefsCommand)

public:
    enum ExitCode { kSuccess = 0, kStoreFailure = 1, kUsageError = 2 };

    // `preferences` is asked for only once the arguments are known to be good.
    explicit PrefsCommand(std::function<Preferences&()> preferences);

    // `arguments` without the program name.
    int run(const QStringList& arguments, QTextStream& out, QTextStream& err);

    static QString usage();

private:
    std::function<Preferences&()> preferences_;
};
