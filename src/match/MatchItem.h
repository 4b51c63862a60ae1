#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

class MatchItem;
using MatchItemRef = std::shared_ptr<const MatchItem>;
using MatchItemList = QList<MatchItemRef>;

// What one row of the match and search lists shows. Rows are immutable once built;
// the kinds of row (an anime, an episode, a search record) are subclasses.
class MatchItem {
public:
    virtual ~MatchItem() = default;

    // The row's children; absent or empty for a leaf.
    const std::optional<MatchItemList>& items() const { return items_; }
    const QString& title() const { return title_; }
    // Present only on rows that stand for one episode.
    const std::optional<qint64>& episodeId() const { return episodeId_; }
    // The kind badge shown in front of the title.
    const std::optional<QString>& typeDesc() const { return typeDesc_; }

    bool isExpandable() const { return items_.has_value() && !items_->isEmpty(); }

protected:
    MatchItem(std::optional<MatchItemList> items, QString title, std::optional<qint64> episodeId,
              std::optional<QString> typeDesc)
        : items_(std::move(items)),
          title_(std::move(title)),
          episodeId_(episodeId),
          typeDesc_(std::move(typeDesc)) {}

    std::optional<MatchItemList> items_;
    QString title_;
    std::optional<qint64> episodeId_;
    std::optional<QString> typeDesc_;
};
