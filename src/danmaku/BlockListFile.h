#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <optional>

#include "support/Error.h"
#include "support/Result.h"

// The block list as a plain text file: UTF-8, one rule per line (see BlockRule). Importing
// keeps every good line and reports each bad one; nothing is lost for a few bad lines.
class BlockListFile {
    Q_DECLARE_TR_FUNCTIONS(BlockListFile)

public:
    struct Import {
        QStringList rules;     // the good lines' rules as written, each once, in file order
        QStringList problems;  // one readable line per refused line ("第 3 行：…")
    };

    // Blank lines are skipped; a line that is not UTF-8, is over BlockRule::kMaxLength
    // characters or is no valid rule is refused. A byte order mark and "\r\n" endings are
    // accepted.
    static Import parse(const QByteArray& bytes);
    // The file's read error, or what parse() makes of it.
    static Result<Import> read(const QString& path);

    static QByteArray serialize(const QStringList& rules);
    // Written whole or not at all; the write error, or nothing.
    static std::optional<Error> write(const QString& path, const QStringList& rules);
};
