#pragma once

#include <QComboBox>
#include <functional>
#include <optional>

#include "ui/TableViewCell.h"
#include "ui/TextField.h"

// A row with a title and a pop-up list.
class SheetTableViewCell : public TableViewCell {
    Q_OBJECT
public:
    using CallBack = std::function<void(int index)>;

    explicit SheetTableViewCell(QWidget* parent = nullptr);

    TextField* titleLabel() const { return titleLabel_; }
    QComboBox* popUpButton() const { return popUpButton_; }

    // Called with the index of the item the user picked.
    const CallBack& onClickButtonCallBack() const { return onClickButtonCallBack_; }
    void setOnClickButtonCallBack(CallBack callBack) { onClickButtonCallBack_ = std::move(callBack); }

    // Replaces the items by `titles`; selects the item titled `selectedTitle` when there is one
    // (otherwise the pop-up list keeps its default selection).
    void setItems(const QStringList& titles, const std::optional<QString>& selectedTitle = std::nullopt);

    void onClickButton();

private:
    TextField* titleLabel_;
    QComboBox* popUpButton_;
    CallBack onClickButtonCallBack_;
};
