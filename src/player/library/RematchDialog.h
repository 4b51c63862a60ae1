#pragma once

#include <QDialog>
#include <QList>

#include "library/EpisodeMapping.h"
#include "match/SearchViewControllerDelegate.h"

class NetworkManager;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class SearchViewController;

// Fixing the match of library files, window-modal over the library: first the episode search
// panel (the series' title already in it) to find the anime and pick one of its episodes,
// then the list of what each file would become, mapped by episode number (EpisodeMapping), for
// the user to confirm. Nothing is stored until "重新匹配": then `confirmed` carries the rows.
// For a single file the episode picked is the one it gets.
class RematchDialog final : public QDialog, private SearchViewControllerDelegate {
    Q_OBJECT

public:
    RematchDialog(NetworkManager& network, const QString& keyword, QList<EpisodeMapping::FileEntry> files,
                  QWidget* parent);
    ~RematchDialog() override;

    SearchViewController* searchPanel() const { return search_; }
    QTreeWidget* confirmationList() const { return list_; }
    QPushButton* confirmButton() const { return confirm_; }
    const QList<EpisodeMapping::Row>& rows() const { return rows_; }

signals:
    void confirmed(const QList<EpisodeMapping::Row>& rows, const QString& animeTitle,
                   const QString& animeType);

private:
    void didSelectEpisode(SearchViewController* panel, qint64 episodeId) override;
    void showConfirmation();

    QList<EpisodeMapping::FileEntry> files_;
    QList<EpisodeMapping::Row> rows_;
    QString animeTitle_;
    QString animeType_;
    QStackedWidget* pages_ = nullptr;
    SearchViewController* search_ = nullptr;
    QLabel* summary_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QPushButton* confirm_ = nullptr;
};
