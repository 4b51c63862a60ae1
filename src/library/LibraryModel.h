#pragma once

#include <QAbstractItemModel>
#include <QUrl>

#include "library/LibraryContent.h"

// The library as a two-level model: at the top the "继续观看" row (when something is left
// unfinished) and then one row per series; below each, its episodes. A view shows the top
// rows as a list and one row's children beside it (setRootIndex). Everything the delegate
// draws comes through the roles below, so the view itself never reads the store.
class LibraryModel final : public QAbstractItemModel {
    Q_OBJECT

public:
    enum Role {
        KindRole = Qt::UserRole + 1,  // Kind
        UrlRole,                      // an episode's file
        ProgressRole,                 // 0…1, for an episode
        ProgressStateRole,            // LibraryEpisode::Progress as int
        LengthRole,                   // seconds, 0 while unknown
        DetailRole,                   // series: folder or episode count; episode: its series
        MatchedRole,
        DuplicateRole,
        SpecialRole,
        StampRole,  // an episode's size and modification time, for its thumbnail
        KeyRole,    // a series' key, to find it again after a scan
        TypeRole,   // a series' kind as shown ("TV动画", "剧场版"…); empty when unknown
    };
    enum class Kind { continueWatching, series, episode };

    explicit LibraryModel(QObject* parent = nullptr);

    // The shown name of the service's kind of an anime ("tvseries" → "TV动画"); empty for a
    // kind it does not name.
    static QString typeText(const QString& type);

    // Replaces what the model shows (a reset: views keep where they were through keys).
    void setContent(LibraryContent content);
    const LibraryContent& content() const { return content_; }

    // The file's length became known: its rows change in place (no reset, so a view keeps its
    // scrolling and selection). A file it does not list changes nothing.
    void setLength(const QUrl& url, double seconds);

    // The top row of the series with this key; invalid when there is none.
    QModelIndex seriesIndex(const QString& key) const;
    // The folder of the unmatched series with this key; empty for a matched one or none.
    QString seriesFolder(const QString& key) const;
    // The top row of the continue-watching list; invalid when it is empty.
    QModelIndex continueIndex() const;
    // The episode at index, whichever list it is in.
    const LibraryEpisode* episode(const QModelIndex& index) const;
    // The files from index to the end of its series (duplicates left out), for a play list.
    QList<QUrl> playListFrom(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    bool hasContinue() const { return !content_.continueWatching.isEmpty(); }
    // The series of a top row; null for the continue row.
    const LibrarySeries* seriesAt(int topRow) const;
    QVariant episodeData(const LibraryEpisode& episode, bool inContinue, int role) const;

    LibraryContent content_;
};
