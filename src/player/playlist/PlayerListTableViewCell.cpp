/*
 * Lays out one row of a table as a fixed-size dot beside a word-wrapped label. The dot's
 * visibility decides how much width the label gets, so showing or hiding it, changing the text and
 * resizing all end in the same layout pass, which places both children by hand.
 */
#include "player/playlist/PlayerListTableViewCell.h"

#include <QFontMetrics>

#include "player/playlist/PlayerListViewController.h"
#include "ui/Appearance.h"
#include "ui/BaseView.h"
#include "ui/TextField.h"

namespace {

// The system green of the platform's palette.
const QColor kSystemGreen(52, 199, 89);

}  // namespace

PlayerListTableViewCell::PlayerListTableViewCell(QWidget* parent)
    : TableViewCell(parent), pointView_(new BaseView(this)), label_(new TextField(this)) {
    pointView_->setFixedSize(kPointSize, kPointSize);
    pointView_->setCornerRadius(3.5);
    pointView_->setBgColor(kSystemGreen);
    label_->setFont(Appearance::systemFont(PlayerListViewController::kFontSize));
    label_->setLineBreakMode(TextField::LineBreakMode::wordWrap);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setShowPoint(false);
}

void PlayerListTableViewCell::setShowPoint(bool show) {
    showPoint_ = show;
    pointView_->setHidden(!show);
    labelLeading_ = show ? kLeadingWithPoint : kLeadingWithoutPoint;
    layoutChildren();
}

void PlayerListTableViewCell::setString(const std::optional<QString>& string) {
    string_ = string;
    label_->setText(string.value_or(QString()));
    layoutChildren();
}

void PlayerListTableViewCell::prepareForReuse() {
    // A reused cell would otherwise bring its last row's name and dot along.
    setString(std::nullopt);
    setShowPoint(false);
}

void PlayerListTableViewCell::resizeEvent(QResizeEvent* event) {
    TableViewCell::resizeEvent(event);
    layoutChildren();
}

void PlayerListTableViewCell::layoutChildren() {
    // At width 200 the label gets 200 - 21 - 6 = 173 with the dot and 200 - 7 - 7 = 186 without.
    // The clamp keeps a very narrow cell from producing a negative width.
    const int labelWidth = qMax(0, width() - labelLeading_ - (showPoint_ ? kTrailingWithPoint : kTrailing));
    label_->setGeometry(labelLeading_, kTopPadding, labelWidth, qMax(0, height() - 2 * kTopPadding));
    // The dot sits in the middle of the first line.
    const int lineHeight = QFontMetrics(label_->font()).height();
    // With a line height of 17 the dot starts at 5 + (17 - 7) / 2 = 10.
    const int dotTop = kTopPadding + qMax(0, (lineHeight - kPointSize) / 2);
    pointView_->move((kLeadingWithPoint - kPointSize) / 2, dotTop);
}
