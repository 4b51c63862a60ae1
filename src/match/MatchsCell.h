#pragma once

#include <QWidget>

#include "match/MatchItem.h"

class QLabel;

// The row view of the match and search lists: a green kind badge, then the title.
class MatchsCell : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTopMargin = 3;
    static constexpr int kBadgeSpacing = 5;

    explicit MatchsCell(QWidget* parent = nullptr);

    // Both labels are made on first use.
    QLabel* titleLabel();
    QLabel* typeLabel();

    const MatchItemRef& model() const { return model_; }
    void setModel(MatchItemRef model);

    // The badge colour: red 20, green 180, blue 9, opaque.
    static QColor badgeColor();
    // Height of a row that shows a badge with its margins.
    int preferredHeight();

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutLabels();

    QLabel* titleLabel_ = nullptr;
    QLabel* typeLabel_ = nullptr;
    MatchItemRef model_;
};
