#include "app/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFile>

#include "files/LocalPath.h"
#include "support/AppIdentity.h"

namespace {

// QApplication takes these from the same command line; they must not read as unknown here.
const char* const kQtOptionsWithValue[] = {"platform",        "platformpluginpath",
                                           "platformtheme",   "plugin",
                                           "qwindowgeometry", "qwindowicon",
                                           "qwindowtitle",    "display",
                                           "geometry",        "style",
                                           "stylesheet",      "session",
                                           "qmljsdebugger"};
const char* const kQtFlags[] = {"reverse", "nograb", "dograb", "sync", "widgetcount", "testability"};

QCommandLineOption hidden(QCommandLineOption option) {
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    return option;
}

}  // namespace

CommandLine CommandLine::parse(const QStringList& arguments) {
    QCommandLineParser parser;
    // Qt's options are written with one dash (-platform xcb).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption fullScreen(QStringLiteral("fullscreen"));
    const QCommandLineOption newInstance(QStringLiteral("new-instance"));
    parser.addOptions({help, version, fullScreen, newInstance});
    for (const char* name : kQtOptionsWithValue) {
        parser.addOption(
            hidden(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value"))));
    }
    for (const char* name : kQtFlags) {
        parser.addOption(hidden(QCommandLineOption(QString::fromLatin1(name))));
    }

    CommandLine result;
    if (!parser.parse(arguments)) {
        result.action = Action::fail;
        result.unknownOptions_ = parser.unknownOptionNames();
        result.parserError_ = parser.errorText();
        return result;
    }
    if (parser.isSet(help)) {
        result.action = Action::showHelp;
    } else if (parser.isSet(version)) {
        result.action = Action::showVersion;
    }
    result.paths = parser.positionalArguments();
    for (const QString& path : std::as_const(result.paths)) {
        result.nativePaths.append(QFile::encodeName(path));
    }
    result.fullScreen = parser.isSet(fullScreen);
    result.newInstance = parser.isSet(newInstance);
    return result;
}

CommandLine CommandLine::parse(const QList<QByteArray>& arguments) {
    // An argument that is not UTF-8 reads as text with U+FFFD in it, and two such arguments may
    // read alike: each is marked with its place (after a NUL, which no argument holds) so that
    // its bytes are found again. One that starts with a dash is left as it reads, to be parsed
    // as the option it looks like.
    const QChar mark(0);
    QStringList text;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString argument = QFile::decodeName(arguments.at(i));
        if (QFile::encodeName(argument) != arguments.at(i) && !argument.startsWith(QLatin1Char('-'))) {
            argument += mark + QString::number(i);
        }
        text.append(argument);
    }
    CommandLine result = parse(text);
    qsizetype next = 1;
    for (qsizetype i = 0; i < result.paths.size(); ++i) {
        QString& path = result.paths[i];
        const qsizetype marked = path.indexOf(mark);
        if (marked >= 0) {
            next = path.mid(marked + 1).toLongLong() + 1;
            result.nativePaths[i] = arguments.value(next - 1);
            path.truncate(marked);
            continue;
        }
        // Unmarked: the next argument in order that reads the same.
        for (qsizetype j = next; j < text.size(); ++j) {
            if (text.at(j) == path) {
                result.nativePaths[i] = arguments.at(j);
                next = j + 1;
                break;
            }
        }
    }
    return result;
}

QList<QUrl> CommandLine::files(const QByteArray& currentFolder) const {
    QList<QUrl> urls;
    for (const QByteArray& path : nativePaths) {
        // A share's address (webdav://, webdavs://, smb://) is opened as the file manager of
        // its scheme reads it.
        const QByteArray lower = path.toLower();
        if (lower.startsWith("webdav://") || lower.startsWith("webdavs://") || lower.startsWith("smb://")) {
            urls.append(QUrl(QString::fromUtf8(path)));
            continue;
        }
        // An empty one stays, as an empty URL: it is reported as missing like any other.
        urls.append(LocalPath::toUrl(path, currentFolder));
    }
    return urls;
}

QString CommandLine::helpText() {
    return tr(
        "用法：tovalu [选项] [文件或文件夹...]\n"
        "播放本地的视频，并显示与之同步的弹幕。\n"
        "\n"
        "选项：\n"
        "  -h, --help        显示本说明\n"
        "  -v, --version     显示版本\n"
        "  --fullscreen      以全屏开始\n"
        "  --new-instance    另开一个播放器，而不是交给已在运行的播放器\n"
        "\n"
        "文件和文件夹像拖入窗口一样加入播放列表。已有播放器在运行时，\n"
        "它们交给那个播放器，窗口来到前面。\n");
}

QString CommandLine::versionText() {
    return AppIdentity::displayName() + QLatin1Char(' ') + AppIdentity::version() + QLatin1Char('\n');
}

QString CommandLine::errorMessage() const {
    QString reason;
    if (!unknownOptions_.isEmpty()) {
        QStringList written;
        for (const QString& name : unknownOptions_) {
            written.append((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name);
        }
        reason = tr("未知的选项：%1").arg(written.join(QStringLiteral(", ")));
    } else {
        reason = parserError_;
    }
    return QStringLiteral("tovalu: ") + reason + QLatin1Char('\n') + tr("用法见 tovalu --help") +
           QLatin1Char('\n');
}
