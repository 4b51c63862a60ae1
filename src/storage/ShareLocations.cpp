/*
 * Keeps recently opened shares as one JSON value in the store. Each change reads the whole list,
 * edits it in memory and writes it back, so entries the read skipped disappear with the next
 * change. Addresses are cleaned both when read and when remembered, so equal shares compare equal.
 */
#include "storage/ShareLocations.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "storage/Store.h"

namespace {

QUrl cleaned(const QUrl& address) {
    return address.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

}  // namespace

ShareLocations::ShareLocations(Store& store, KeyName key) : store_(store), key_(persistedKey(key)) {}

std::vector<ShareLocation> ShareLocations::recent() const {
    std::vector<ShareLocation> locations;
    const std::optional<QByteArray> bytes = store_.dataValue(key_);
    if (!bytes) return locations;
    // Malformed JSON gives a null document, whose array is empty, so the result is an empty list.
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    for (const QJsonValue& item : document.array()) {
        const QJsonObject entry = item.toObject();
        const QUrl address(entry.value(QStringLiteral("address")).toString());
        if (!address.isValid() || address.host().isEmpty()) continue;
        locations.push_back({cleaned(address), entry.value(QStringLiteral("user")).toString()});
    }
    return locations;
}

void ShareLocations::remember(const ShareLocation& location) {
    const ShareLocation kept{cleaned(location.address), location.user};
    std::vector<ShareLocation> locations = recent();
    // Equality covers address and user, so one folder opened by two users stays as two entries.
    std::erase(locations, kept);
    locations.insert(locations.begin(), kept);
    // A ninth share pushes out the oldest; reopening a listed one just moves it to the front.
    if (locations.size() > size_t(kKept)) locations.resize(kKept);
    write(locations);
}

void ShareLocations::forget(const ShareLocation& location) {
    std::vector<ShareLocation> locations = recent();
    std::erase(locations, ShareLocation{cleaned(location.address), location.user});
    write(locations);
}

void ShareLocations::write(const std::vector<ShareLocation>& locations) {
    QJsonArray array;
    for (const ShareLocation& location : locations) {
        array.append(QJsonObject{{QStringLiteral("address"), location.address.toString()},
                                 {QStringLiteral("user"), location.user}});
    }
    store_.setData(QJsonDocument(array).toJson(QJsonDocument::Compact), key_);
}
