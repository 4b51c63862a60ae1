// tovalu-keylist            prints the default keys as the README lists them
// tovalu-keylist --update README.md
//                           writes them between the README's markers instead
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <cstdio>

#include "session/ActionTable.h"

namespace {
// The newline belongs to the marker, so a file is matched only if a bare line feed follows the
// comment, and the list starts on a line of its own.
const QString kBegin = QStringLiteral("<!-- keys: begin -->\n");
const QString kEnd = QStringLiteral("<!-- keys: end -->");
}  // namespace

int main(int argc, char** argv) {
    // The standard keys (Open, HelpContents) come from the platform: a headless one suffices.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Set before QGuiApplication is constructed, because the platform plugin is chosen there;
        // a later change would have no effect.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString list = ActionTable::defaultKeysMarkdown();
    if (arguments.isEmpty()) {
        std::fputs(list.toUtf8().constData(), stdout);
        return 0;
    }
    if (arguments.size() != 2 || arguments[0] != QLatin1String("--update")) {
        std::fputs("usage: tovalu-keylist [--update README.md]\n", stderr);
        return 2;
    }
    QFile in(arguments[1]);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "tovalu-keylist: cannot read %s\n", qPrintable(arguments[1]));
        return 1;
    }
    QString text = QString::fromUtf8(in.readAll());
    const qsizetype from = text.indexOf(kBegin);
    const qsizetype to = text.indexOf(kEnd);
    // A missing begin marker gives -1 and is caught by the first test; a missing end marker gives
    // -1 too, which is below `from`, as is an end that comes first.
    if (from < 0 || to < from) {
        std::fprintf(stderr, "tovalu-keylist: %s has no \"<!-- keys: begin -->\" … \"<!-- keys: end -->\"\n",
                     qPrintable(arguments[1]));
        return 1;
    }
    // Both markers stay, so the update can be repeated. The begin marker is 21 characters long:
    // with `from` 100 and `to` 400, the 279 characters from 121 on are replaced.
    text.replace(from + kBegin.size(), to - from - kBegin.size(), list);
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed write
    // leaves the old text in place.
    QSaveFile out(arguments[1]);
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0 || !out.commit()) {
        std::fprintf(stderr, "tovalu-keylist: cannot write %s\n", qPrintable(arguments[1]));
        return 1;
    }
    return 0;
}
