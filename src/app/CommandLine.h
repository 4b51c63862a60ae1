#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// What the player was asked for on its command line. Read from the raw arguments before any
// application object exists, so that --help, --version and a mistyped option are answered
// without a window system. The texts are made only when asked for (after the translation is
// installed), never while parsing.
class CommandLine {
    Q_DECLARE_TR_FUNCTIONS(CommandLine)

public:
    enum class Action {
        run,          // start the player (or hand the paths to the one running)
        showHelp,     // usage on standard output, exit 0
        showVersion,  // version on standard output, exit 0
        fail,         // errorMessage() on standard error, exit kUsageError
    };
    static constexpr int kUsageError = 2;

    // arguments: the whole command line, the program first. Qt's own options (-platform xcb,
    // -style fusion, …) are accepted and left to the application object.
    static CommandLine parse(const QStringList& arguments);
    // The same from the bytes the system passed (argv): paths keep names that are not UTF-8.
    static CommandLine parse(const QList<QByteArray>& arguments);

    static QString helpText();
    static QString versionText();
    // For Action::fail: what was wrong and where to find the usage.
    QString errorMessage() const;
    // The files and folders as local file URLs, relative ones taken from the folder given (bytes).
    QList<QUrl> files(const QByteArray& currentFolder) const;

    Action action = Action::run;
    // Files and folders, as given: as text, and as the bytes that name them.
    QStringList paths;
    QList<QByteArray> nativePaths;
    bool fullScreen = false;
    // Start a player of its own instead of handing the paths to one already running.
    bool newInstance = false;

private:
    QStringList unknownOptions_;
    // Any other parse error, as Qt words it (an option that lacks its value, …).
    QString parserError_;
};
