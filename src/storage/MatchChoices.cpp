/*
 * Checks and converts match choices between callers and the library, which stores them as JSON by
 * content hash. Reading, remembering and forgetting a choice first run the import from the old
 * store, so they work on the library's complete state.
 */
#include "storage/MatchChoices.h"

#include "storage/DebugLine.h"
#include "storage/LegacyChoiceImport.h"
#include "storage/LibraryStore.h"
#include "storage/Store.h"

// Keeps plain pointers and owns neither object; both must outlive this one.
MatchChoices::MatchChoices(LibraryStore& library, Store& legacyStore)
    : library_(&library), legacyStore_(&legacyStore) {}

QString MatchChoices::storeKey(const QString& fileHash) {
    return QStringLiteral("matchChoice/") + fileHash;
}

void MatchChoices::importLegacy() const {
    LegacyChoiceImport::run(*library_, *legacyStore_);
}

std::optional<MatchChoice> MatchChoices::choiceFor(const QString& fileHash) const {
    if (fileHash.isEmpty()) {
        return std::nullopt;
    }
    importLegacy();
    const std::optional<QByteArray> bytes = library_->choiceBytes(fileHash);
    if (!bytes) {
        return std::nullopt;
    }
    QString error;
    std::optional<MatchChoice> choice = MatchChoice::fromJson(*bytes, &error);
    // A damaged entry is logged and reported as no choice, but it stays in the library until it is
    // overwritten or cleared.
    if (!choice) {
        writeDebugLine(QStringLiteral("读取 matchChoice 失败 hash: ") + fileHash +
                       QStringLiteral(" error: ") + error);
    }
    return choice;
}

bool MatchChoices::remember(const QString& fileHash, const MatchChoice& choice) {
    // An episode with id 0 is refused here, since fromJson would reject it when read back.
    if (fileHash.isEmpty() || (choice.isEpisode() && choice.episodeId <= 0)) {
        return false;
    }
    // A choice still waiting in the old store would otherwise come in over this one.
    importLegacy();
    return library_->setChoice(fileHash, choice.toJson(),
                               choice.isEpisode() ? std::optional<qint64>(choice.episodeId) : std::nullopt,
                               LibraryStore::userSource);
}

void MatchChoices::forget(const QString& fileHash) {
    if (!fileHash.isEmpty()) {
        // Imported first so that the clear covers an old choice too; a later import could
        // otherwise bring it back.
        importLegacy();
        library_->clearChoice(fileHash);
    }
}

bool MatchChoices::recordAutomatic(const QUrl& file, const MatchChoice& match) {
    // Touches no choice, so no import is needed.
    return match.isEpisode() && match.episodeId > 0 && library_->recordAutomaticMatch(file, match);
}
