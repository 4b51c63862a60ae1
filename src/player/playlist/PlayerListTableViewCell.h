#pragma once

#include <QPointer>
#include <QString>
#include <optional>

#include "ui/BaseView.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"

// A row of the play list: a small green dot for the playing file and its wrapped name.
class PlayerListTableViewCell : public TableViewCell {
    Q_OBJECT

public:
    // Distance of the name from the leading edge with and without the dot.
    static constexpr int kLeadingWithPoint = 21;
    static constexpr int kLeadingWithoutPoint = 7;
    // Room kept after the name; the rows' heights are measured with the same widths.
    static constexpr int kTrailing = 7;
    static constexpr int kTrailingWithPoint = 6;
    static constexpr int kTopPadding = 5;
    static constexpr int kPointSize = 7;

    explicit PlayerListTableViewCell(QWidget* parent = nullptr);

    BaseView* pointView() const { return pointView_; }
    TextField* label() const { return label_; }
    // The label's distance from the leading edge.
    int labelLeadingConstraint() const { return labelLeading_; }

    bool showPoint() const { return showPoint_; }
    void setShowPoint(bool show);

    const std::optional<QString>& string() const { return string_; }
    void setString(const std::optional<QString>& string);

    void prepareForReuse() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutChildren();

    QPointer<BaseView> pointView_;
    QPointer<TextField> label_;
    int labelLeading_ = kLeadingWithoutPoint;
    bool showPoint_ = false;
    std::optional<QString> string_;
};
