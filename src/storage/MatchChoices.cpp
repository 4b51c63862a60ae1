#include "storage/MatchChoices.h"

#include "storage/DebugLine.h"
#include "storage/Store.h"

MatchChoices& MatchChoices::shared() {
    static MatchChoices choices(Store::shared());
    return choices;
}

MatchChoices::MatchChoices(Store& store) : store_(&store) {}

QString MatchChoices::storeKey(const QString& fileHash) {
    return QStringLiteral("matchChoice/") + fileHash;
}

std::optional<MatchChoice> MatchChoices::choiceFor(const QString& fileHash) const {
    if (fileHash.isEmpty()) {
        return std::nullopt;
    }
    const QString key = storeKey(fileHash);
    const std::optional<QByteArray> bytes = store_->dataValue(key);
    QString error;
    std::optional<MatchChoice> choice;
    if (bytes) {
        choice = MatchChoice::fromJson(*bytes, &error);
    } else if (store_->contains(key)) {
        error = QStringLiteral("the stored value is not a byte block");
    } else {
        return std::nullopt;
    }
    if (!choice) {
        writeDebugLine(QStringLiteral("读取 matchChoice 失败 hash: ") + fileHash +
                       QStringLiteral(" error: ") + error);
    }
    return choice;
}

bool MatchChoices::remember(const QString& fileHash, const MatchChoice& choice) {
    if (fileHash.isEmpty() || (choice.isEpisode() && choice.episodeId <= 0)) {
        return false;
    }
    return store_->setData(choice.toJson(), storeKey(fileHash));
}

void MatchChoices::forget(const QString& fileHash) {
    if (!fileHash.isEmpty()) {
        store_->remove(storeKey(fileHash));
    }
}
