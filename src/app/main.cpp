#include <QStringList>
#include <QTimer>

#include "app/AppDelegate.h"
#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/InstanceChannel.h"
#include "files/LocalPath.h"
#include "support/AppIdentity.h"
#include "support/LogCategories.h"
#include "support/Translations.h"

// The controls library is static: its images and colours are linked in but registered here.
static void initResources() {
    Q_INIT_RESOURCE(controls);
}

namespace {

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// What needs no window system: the answers on the terminal and the hand-over to a player that
// already runs. Gives the exit code when the process is done, or -1 when the player starts.
int answerWithoutDisplay(int argc, char** argv, const CommandLine& commandLine, const QList<QUrl>& files) {
    QCoreApplication core(argc, argv);
    Translations::install(Translations::systemLanguage());
    switch (commandLine.action) {
        case CommandLine::Action::showHelp:
            print(stdout, CommandLine::helpText());
            return 0;
        case CommandLine::Action::showVersion:
            print(stdout, CommandLine::versionText());
            return 0;
        case CommandLine::Action::fail:
            print(stderr, commandLine.errorMessage());
            return CommandLine::kUsageError;
        case CommandLine::Action::run:
            break;
    }
    if (!commandLine.newInstance && InstanceChannel::handOver(files)) {
        return 0;
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    // As bytes: a file name need not be UTF-8.
    QList<QByteArray> arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QByteArray(argv[i]));
    }
    const CommandLine commandLine = CommandLine::parse(arguments);
    // Relative paths are taken from this folder, also by a player that runs elsewhere.
    const QList<QUrl> files = commandLine.files(LocalPath::currentFolder());
    if (const int code = answerWithoutDisplay(argc, argv, commandLine, files); code >= 0) {
        return code;
    }

    Application app(argc, argv);
    AppIdentity::apply();
    Translations::install(Translations::systemLanguage());
    initResources();

    // Lives for the whole run; the window system holds it only weakly.
    AppDelegate delegate;
    // Files and folders the desktop hands over (Exec=tovalu %F): opened like a drop.
    delegate.setLaunchPaths(files);
    delegate.setLaunchFullScreen(commandLine.fullScreen);

    InstanceChannel channel;
    if (!commandLine.newInstance) {
        QObject::connect(&channel, &InstanceChannel::pathsReceived, &delegate, &AppDelegate::openPaths);
        if (!channel.listen()) {
            // Another player took the socket since the first try: it gets the files after all.
            if (InstanceChannel::handOver(files)) {
                return 0;
            }
            qCWarning(lcApp,
                      "%s: cannot take the player's socket; files started later open players of their own",
                      qPrintable(InstanceChannel::socketPath()));
        }
    }
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    return QApplication::exec();
}
