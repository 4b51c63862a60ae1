/*
 * Edits a list of block rules kept in the preferences, holding no copy of its own. add() and
 * replace() load the list, pass the text through accepted(), which normalises it and rejects
 * duplicates, and store the whole list only on success. Import and export do their file work in
 * the background, and imported rules go through merge() before they are stored.
 */
#include "danmaku/BlockList.h"

#include <QSet>

#include "danmaku/BlockListFile.h"
#include "danmaku/BlockRule.h"
#include "storage/Preferences.h"
#include "support/Background.h"

QStringList BlockList::rules() const {
    return preferences_.danmakuBlockList();
}

Result<QString> BlockList::accepted(const QStringList& list, const QString& text, int skip) const {
    const Result<BlockRule> rule = BlockRule::parse(text);
    if (!rule) {
        return rule.error();
    }
    // Compared in written form, so "user: 42" counts as a duplicate of a stored "user:42".
    const QString written = rule.value().text();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i != skip && list[i] == written) {
            return Error(BlockListError::domain, BlockListError::duplicate,
                         tr("已有这条屏蔽规则：%1").arg(written));
        }
    }
    return written;
}

std::optional<Error> BlockList::add(const QString& text) {
    QStringList list = rules();
    const Result<QString> written = accepted(list, text, -1);
    if (!written) {
        return written.error();
    }
    list.append(written.value());
    preferences_.setDanmakuBlockList(list);
    return std::nullopt;
}

std::optional<Error> BlockList::replace(int index, const QString& text) {
    QStringList list = rules();
    if (index < 0 || index >= list.size()) {
        return Error(BlockListError::domain, BlockListError::noSuchRule, tr("这条屏蔽规则已不存在"));
    }
    // Skipping the edited rule lets it be saved unchanged, while a clash with another one is still
    // refused.
    const Result<QString> written = accepted(list, text, index);
    if (!written) {
        return written.error();
    }
    list[index] = written.value();
    preferences_.setDanmakuBlockList(list);
    return std::nullopt;
}

bool BlockList::remove(int index) {
    QStringList list = rules();
    if (index < 0 || index >= list.size()) {
        return false;
    }
    list.removeAt(index);
    preferences_.setDanmakuBlockList(list);
    return true;
}

void BlockList::importFile(const QString& path, QObject* context, ImportCallBack done) {
    // Captured in place of `this`: the callback needs the Preferences to be alive, not this
    // BlockList.
    Preferences* preferences = &preferences_;
    Background::run(
        context, [path] { return BlockListFile::read(path); },
        [preferences, done = std::move(done)](Result<BlockListFile::Import> read) {
            if (!read) {
                done(read.error());
                return;
            }
            // Merged with the list as it is now: it may have changed while the file was read.
            QStringList list = preferences->danmakuBlockList();
            Import result;
            result.problems = read.value().problems;
            result.added = merge(list, read.value().rules);
            // An import with nothing new stores nothing, yet its problems still reach the caller.
            if (result.added > 0) {
                preferences->setDanmakuBlockList(list);
            }
            done(result);
        });
}

int BlockList::merge(QStringList& list, const QStringList& rules) {
    // A set beside the list: a hundred thousand imported lines against as many rules held
    // cost a pass over each, not a search of the list for every line.
    QSet<QString> held(list.cbegin(), list.cend());
    int added = 0;
    for (const QString& rule : rules) {
        if (!held.contains(rule)) {
            // Entering it at once also drops repeats within `rules`: [a] merged with [b, a, b]
            // becomes [a, b] and gives 1.
            held.insert(rule);
            list.append(rule);
            ++added;
        }
    }
    return added;
}

void BlockList::exportFile(const QString& path, QObject* context, ExportCallBack done) {
    // The list is taken when the job is made, so the worker does not touch the preferences and
    // later edits stay out of the file.
    Background::run(
        context, [path, list = rules()] { return BlockListFile::write(path, list); }, std::move(done));
}
