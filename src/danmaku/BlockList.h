#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "support/Error.h"
#include "support/Result.h"

class Preferences;

// The user's block list (the danmakuBlockList preference) as the block-list panel edits it.
// Every edit is checked as a rule (BlockRule) before it is stored, and stored at once; a
// refused rule is never stored, and the refusal says why. The stored list is read again before
// each change, so the list and the preference never drift apart.
//
// Files are read and written on a worker thread (Background); the answer comes on the GUI
// thread, and not at all once `context` is gone.
class BlockList {
    Q_DECLARE_TR_FUNCTIONS(BlockList)

public:
    // What an import did: the rules new to the list, and the refused lines ("第 3 行：…").
    struct Import {
        int added = 0;
        QStringList problems;
    };
    using ImportCallBack = std::function<void(Result<Import>)>;
    using ExportCallBack = std::function<void(std::optional<Error>)>;

    explicit BlockList(Preferences& preferences) : preferences_(preferences) {}

    QStringList rules() const;

    // The rule written in `text` at the end of the list, as BlockRule writes it; refused when it
    // is no valid rule or the list already holds it.
    std::optional<Error> add(const QString& text);
    // The rule at `index` becomes the one written in `text`; refused as add() refuses.
    std::optional<Error> replace(int index, const QString& text);
    // False when there is no rule at `index`.
    bool remove(int index);

    // Adds the good rules of the file at `path` that the list does not hold yet, in file order.
    void importFile(const QString& path, QObject* context, ImportCallBack done);
    // Appends to `list` the `rules` it does not hold yet, in order; gives how many. Linear in
    // both lengths.
    static int merge(QStringList& list, const QStringList& rules);
    // Writes the list as it is now to `path`, one rule per line.
    void exportFile(const QString& path, QObject* context, ExportCallBack done);

private:
    // The written form of the rule in `text` unless it is refused; `skip` is an index of the
    // list not counted as holding it (the rule being edited).
    Result<QString> accepted(const QStringList& list, const QString& text, int skip) const;

    Preferences& preferences_;
};

// Errors of block list edits besides those of the rules themselves.
namespace BlockListError {
inline const QString domain = QStringLiteral("BlockListError");
enum Code { duplicate = 1, noSuchRule };
}  // namespace BlockListError
