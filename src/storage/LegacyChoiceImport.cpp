/*
 * Moves match choices from the key-value store to the library in two passes: first all values are
 * written in one transaction, then their keys are renamed. The rename is what marks a value as
 * done, since a key under the kept prefix no longer starts with "matchChoice/" and the next run
 * does not list it.
 */
#include "storage/LegacyChoiceImport.h"

#include "storage/DebugLine.h"
#include "storage/LibraryStore.h"
#include "storage/MatchChoice.h"
#include "storage/Store.h"

namespace {

const QString kPrefix = QStringLiteral("matchChoice/");
const QString kKeptPrefix = QStringLiteral("matchChoice.imported/");

}  // namespace

bool LegacyChoiceImport::run(LibraryStore& library, Store& store) {
    const QStringList keys = store.keysWithPrefix(kPrefix);
    if (keys.isEmpty()) {
        return true;
    }
    const bool imported = library.inTransaction([&] {
        for (const QString& key : keys) {
            const QString hash = key.mid(kPrefix.size());
            // A choice may be stored as bytes or as text; text is turned into UTF-8 so that both
            // reach the library in the same form.
            std::optional<QByteArray> bytes = store.dataValue(key);
            if (!bytes) {
                if (const std::optional<QString> text = store.stringValue(key)) {
                    bytes = text->toUtf8();
                }
            }
            if (!bytes) {
                writeDebugLine(QStringLiteral("读取 matchChoice 失败 hash: ") + hash +
                               QStringLiteral(" error: the stored value is not a byte block"));
                continue;
            }
            QString error;
            const std::optional<MatchChoice> choice = MatchChoice::fromJson(*bytes, &error);
            // A value that does not parse, or whose choice is not an episode, is still written,
            // just without an episode id.
            const std::optional<qint64> episodeId =
                choice && choice->isEpisode() ? std::optional<qint64>(choice->episodeId) : std::nullopt;
            if (!hash.isEmpty() &&
                !library.setChoice(hash, *bytes, episodeId, LibraryStore::importedSource)) {
                return false;
            }
        }
        return true;
    });
    // No key has been renamed at this point, so a later run starts again with the same values.
    if (!imported) {
        return false;
    }
    for (const QString& key : keys) {
        store.renameKey(key, kKeptPrefix + key.mid(kPrefix.size()));
    }
    return true;
}
