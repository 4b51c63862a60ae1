#pragma once

#include <QPointer>

#include "ui/ViewController.h"

class DanmakuSourceList;
class DanmakuSourceModel;
class QLabel;
class QPushButton;
class QTableView;

// The "弹幕来源" panel: the playing item's sources as rows (switch, count, offset, segments,
// state), with what changes them: nudging the selected row's offset (the buttons, or "[" "]"
// by 0.1 s, with Ctrl by 1 s), removing it, adding a source by search, file or address, and
// "自动对齐" (Ctrl+Shift+A), whose findings are shown and applied only by "应用对齐" (Ctrl+Return).
//
// What needs a dialog or another panel (a file, an address, the search) is asked of the
// screen by signal.
class DanmakuSourcesViewController : public ViewController {
    Q_OBJECT

public:
    explicit DanmakuSourcesViewController(DanmakuSourceList* list, QWidget* parent = nullptr);

    QTableView* tableView() const { return table_; }
    DanmakuSourceModel* model() const { return model_; }
    QLabel* messageLabel() const { return message_; }
    QPushButton* alignButton() const { return align_; }
    QPushButton* applyButton() const { return apply_; }

    // The selected row's offset moved by seconds.
    void nudge(double seconds);
    void removeSelected();
    void onClickAlign();
    // Applies every finding the last alignment made.
    void onClickApply();

signals:
    void searchRequested();
    void fileRequested();
    void addressRequested();

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    int selectedRow() const;
    void updateState();

    QPointer<DanmakuSourceList> list_;
    DanmakuSourceModel* model_ = nullptr;
    QTableView* table_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* align_ = nullptr;
    QPushButton* apply_ = nullptr;
    bool aligning_ = false;
    int selected_ = -1;
};
