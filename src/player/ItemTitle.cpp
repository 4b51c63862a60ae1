/*
 * Builds the title of the playing item from its match, or from the file name when there is no
 * match or both its titles are blank.
 */
#include "player/ItemTitle.h"

#include <QStringList>

QString ItemTitle::name(const std::optional<Match>& match, const QString& fileName) {
    if (match) {
        QStringList parts;
        for (const QString& part : {match->animeTitle.trimmed(), match->episodeTitle.trimmed()}) {
            if (!part.isEmpty()) {
                parts.append(part);
            }
        }
        if (!parts.isEmpty()) {
            return parts.join(QLatin1Char(' '));
        }
    }
    return fileName;
}

QString ItemTitle::windowTitle(const std::optional<Match>& match, const QString& fileName,
                               const QString& appName) {
    const QString itemName = name(match, fileName);
    // An empty name leaves the application's name alone, without a dangling dash.
    return itemName.isEmpty() ? appName : itemName + QStringLiteral(" — ") + appName;
}
