/*
 * Turns the stored items into the list of series the library shows. Each visible item is placed by
 * itself first, which gives its episode and a key naming its series; items with equal keys are
 * then gathered, in the order they come. Next each series has its episodes sorted and repeated
 * ones marked, and the series are sorted in turn. The list of episodes to continue is drawn from
 * that result, so it holds no hidden files. It works on the given items and file names alone and
 * reads neither disk nor database.
 */
#include "library/SeriesGrouping.h"

#include <QCollator>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

#include "files/ReleaseName.h"
#include "library/EpisodeName.h"

namespace {

// The parsed title without the marks that make a file a special or name its season or part:
// those become part of the key in their own, uniform form.
QString bareTitle(QString title) {
    // Each pattern also takes the separators before its mark, so "Foo - OVA 2" and "Foo Season 2"
    // both leave "Foo". The word boundaries keep a title such as "Spy" whole. Being static, the
    // patterns are built once and not for each file.
    static const QRegularExpression marks[] = {
        QRegularExpression(QStringLiteral(R"([ ._\-]*\b(?:SP|OVA|OAD|Specials?)(?:[ ._\-]?\d{1,2})?\b)"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral(R"([ ._\-]*(?:特别篇|特典|番外))")),
        QRegularExpression(
            QStringLiteral(R"([ ._\-]*\b(?:S\d{1,2}|Season[ ._]?\d{1,2}|\d(?:st|nd|rd|th)[ ._]Season)\b)"),
            QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral(R"([ ._\-]*第[0-9一二三四五六七八九十]{1,3}季)")),
        QRegularExpression(
            QStringLiteral(R"([ ._\-]*\b(?:(?:Part|Cour)[ ._]?\d|\d(?:st|nd|rd|th)[ ._]Cour)\b)"),
            QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral(R"([ ._\-]*第[0-9一二三四五六七八九十]部分)")),
    };
    for (const QRegularExpression& mark : marks) {
        title.replace(mark, QString());
    }
    return title.trimmed();
}

// One item on its way into a series: the episode itself and what its series takes over if this
// item is the first with its key.
struct Placed {
    QString key;
    QString title;
    QString folder;
    bool matched = false;
    QString type;
    LibraryEpisode episode;
    qint64 episodeId = 0;  // the match's, for telling duplicates
};

// Works out an item's series and episode. A match to an episode decides where there is one, with
// the file name filling its gaps; otherwise everything comes from the file name and the folder.
Placed place(const LibraryItemStore::Item& item) {
    Placed placed;
    const QString fileName = item.url.fileName();
    const ReleaseName release = ReleaseName::parse(fileName);
    const EpisodeName fromFile = EpisodeName::fromFileName(fileName);
    LibraryEpisode& episode = placed.episode;
    episode.item = item;
    if (item.match && item.match->isEpisode()) {
        const EpisodeName fromTitle = EpisodeName::fromEpisodeTitle(item.match->episodeTitle);
        placed.matched = true;
        placed.type = item.match->animeType;
        placed.episodeId = item.match->episodeId;
        placed.title = item.match->animeTitle.isEmpty() ? release.animeName : item.match->animeTitle;
        // The leading "m" or "u" keeps a matched and an unmatched series of the same title apart.
        // No folder is part of this key, so matched files from several folders come together in
        // one series.
        placed.key = QStringLiteral("m\n") + placed.title;
        // The matched title has the first word. The file name can make the episode special only
        // when that title gives no number.
        episode.special = fromTitle.special || (!fromTitle.episode && fromFile.special);
        episode.number = fromTitle.episode ? fromTitle.episode : release.episode;
        episode.title = item.match->episodeTitle.isEmpty() ? QFileInfo(fileName).completeBaseName()
                                                           : item.match->episodeTitle;
    } else {
        placed.folder = item.url.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash).toLocalFile();
        QString title = bareTitle(release.animeName);
        // A title made of marks alone, such as "OVA", would be left empty, so it is kept as it was
        // parsed.
        if (title.isEmpty()) {
            title = release.animeName;
        }
        QString shown = title;
        if (fromFile.season) {
            shown += QCoreApplication::translate("SeriesGrouping", " 第 %1 季").arg(*fromFile.season);
        }
        if (fromFile.part) {
            shown += QCoreApplication::translate("SeriesGrouping", " 第 %1 部分").arg(*fromFile.part);
        }
        placed.title = shown;
        // A missing season or part counts as 1, so a file with no season joins those of season 1.
        // "Foo" in /v gives the lines u, /v, foo, 1, 1. Folding the case lets "FOO" join them too.
        placed.key = QStringLiteral("u\n%1\n%2\n%3\n%4")
                         .arg(placed.folder, title.toCaseFolded())
                         .arg(fromFile.season.value_or(1))
                         .arg(fromFile.part.value_or(1));
        episode.special = fromFile.special;
        // A special's number is the one EpisodeName found; regular episodes use the number of the
        // parsed release name.
        episode.number = fromFile.special ? fromFile.episode : release.episode;
        if (episode.special) {
            episode.title =
                episode.number
                    ? QCoreApplication::translate("SeriesGrouping", "特别篇 %1").arg(*episode.number)
                    : QCoreApplication::translate("SeriesGrouping", "特别篇");
        } else {
            episode.title =
                episode.number
                    ? QCoreApplication::translate("SeriesGrouping", "第 %1 话").arg(*episode.number)
                    : QFileInfo(fileName).completeBaseName();
        }
    }
    episode.seriesTitle = placed.title;
    return placed;
}

// Regular episodes by number (unnumbered after them), then the specials; file name between equals.
bool episodeBefore(const LibraryEpisode& a, const LibraryEpisode& b) {
    if (a.special != b.special) {
        return !a.special;
    }
    if (a.number.has_value() != b.number.has_value()) {
        return a.number.has_value();
    }
    // Past the check above both have a number or neither has, so testing a covers b as well.
    if (a.number && *a.number != *b.number) {
        return *a.number < *b.number;
    }
    return a.item.url.fileName() < b.item.url.fileName();
}

}  // namespace

LibraryContent SeriesGrouping::group(const QList<LibraryItemStore::Item>& items) {
    LibraryContent content;
    // Holds positions and not pointers, as appending to content.series may move the series in
    // memory.
    QHash<QString, qsizetype> seriesByKey;
    QList<QList<qint64>> episodeIds;  // per series, beside its episodes
    for (const LibraryItemStore::Item& item : items) {
        if (item.hidden) {
            // Hidden files are handed over by address only; they join no series and are not
            // counted.
            content.hidden.append(item.url);
            continue;
        }
        Placed placed = place(item);
        auto found = seriesByKey.constFind(placed.key);
        if (found == seriesByKey.constEnd()) {
            LibrarySeries series;
            series.key = placed.key;
            series.title = placed.title;
            series.folder = placed.folder;
            series.matched = placed.matched;
            found = seriesByKey.insert(placed.key, content.series.size());
            content.series.append(std::move(series));
            episodeIds.append(QList<qint64>());
        }
        LibrarySeries& series = content.series[*found];
        // Files matched by an older release carry no type: any episode that knows it tells it.
        if (series.type.isEmpty() && placed.type != QLatin1String("unknown")) {
            series.type = placed.type;
        }
        series.episodes.append(std::move(placed.episode));
        // Must grow in step with series.episodes, since the two lists are paired by index below.
        // Unmatched files add 0.
        episodeIds[*found].append(placed.episodeId);
        // Counts files, so a second copy of an episode counts as well.
        ++content.episodeCount;
    }
    for (qsizetype s = 0; s < content.series.size(); ++s) {
        LibrarySeries& series = content.series[s];
        // The episode id goes along while sorting, to tell two files of one matched episode.
        QList<std::pair<LibraryEpisode, qint64>> paired;
        paired.reserve(series.episodes.size());
        for (qsizetype i = 0; i < series.episodes.size(); ++i) {
            paired.append({std::move(series.episodes[i]), episodeIds[s][i]});
        }
        std::stable_sort(paired.begin(), paired.end(),
                         [](const auto& a, const auto& b) { return episodeBefore(a.first, b.first); });
        QSet<QString> seen;
        QList<LibraryEpisode> first;
        QList<LibraryEpisode> duplicates;
        for (auto& [episode, episodeId] : paired) {
            // What makes two files the same episode: the match's id, or else the kind and number,
            // so "sp:2" and "ep:2" differ. A file with neither gets an empty identity and is not
            // taken for a duplicate.
            const QString identity =
                episodeId > 0 ? QString::number(episodeId)
                : episode.number
                    ? QStringLiteral("%1:%2").arg(episode.special ? "sp" : "ep").arg(*episode.number)
                    : QString();
            // The list is sorted by now, so of two unmatched files numbered 5, "[A] Foo 05.mkv"
            // stays and "[B] Foo 05.mkv" becomes the duplicate.
            if (!identity.isEmpty() && seen.contains(identity)) {
                episode.duplicate = true;
                duplicates.append(std::move(episode));
            } else {
                if (!identity.isEmpty()) {
                    seen.insert(identity);
                }
                first.append(std::move(episode));
            }
        }
        // Duplicates go behind all the others: episodes 1, 1, 2, 3 end up as 1, 2, 3 and then the
        // second 1.
        series.episodes = first + duplicates;
    }
    QCollator collator;
    // Compares digits as numbers, which puts "Foo 2" before "Foo 10".
    collator.setNumericMode(true);
    std::stable_sort(content.series.begin(), content.series.end(),
                     [&collator](const LibrarySeries& a, const LibrarySeries& b) {
                         // Matched series come first, then titles decide; the folder settles the
                         // order of unmatched series with the same title.
                         if (a.matched != b.matched) {
                             return a.matched;
                         }
                         const int byTitle = collator.compare(a.title, b.title);
                         return byTitle != 0 ? byTitle < 0 : a.folder < b.folder;
                     });
    for (const LibrarySeries& series : std::as_const(content.series)) {
        for (const LibraryEpisode& episode : series.episodes) {
            if (episode.progress() == LibraryEpisode::Progress::partly) {
                content.continueWatching.append(episode);
            }
        }
    }
    // Latest played first. Being stable, it leaves episodes with equal times in the order of the
    // series.
    std::stable_sort(
        content.continueWatching.begin(), content.continueWatching.end(),
        [](const LibraryEpisode& a, const LibraryEpisode& b) { return a.item.playedAt > b.item.playedAt; });
    // Cut only after the sort, so the episodes dropped are the ones played longest ago.
    if (content.continueWatching.size() > kContinueLimit) {
        content.continueWatching.resize(kContinueLimit);
    }
    return content;
}
