#pragma once

#include <QStyledItemDelegate>
#include <functional>

// Draws the library's rows from the model's roles alone: a series (its title and how many
// episodes), an episode (thumbnail, title, file, length, progress bar or the watched mark) or
// a continue-watching tile. Painting reads nothing but the index, so thousands of rows scroll
// as fast as the view asks.
class LibraryItemDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    enum class Shape { seriesRow, episodeRow, tile };
    // The picture for an episode's file, when one is ready (null otherwise: a plain frame).
    // Asked only for the rows being drawn, so it may start making the picture then.
    using ThumbnailSource = std::function<QImage(const QModelIndex& episode)>;

    explicit LibraryItemDelegate(Shape shape, QObject* parent = nullptr);
    void setThumbnailSource(ThumbnailSource source) { thumbnails_ = std::move(source); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // "23:40", "1:02:03"; empty for an unknown length.
    static QString lengthText(double seconds);

private:
    void paintThumbnail(QPainter* painter, const QRect& frame, const QModelIndex& index) const;
    void paintProgress(QPainter* painter, const QRect& bar, const QModelIndex& index) const;

    Shape shape_;
    ThumbnailSource thumbnails_;
};
