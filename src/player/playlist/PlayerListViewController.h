#pragma once

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QPointer>
#include <optional>

#include "files/File.h"
#include "player/playlist/PlayerListViewControllerDelegate.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/ViewController.h"
#include "ui/WeakDelegate.h"

// The popover of the play list button: the engine's play list, one file name a row, the playing
// file marked. A double click plays a row, the context menu's "删除" takes it off the list. The
// rows are read from the engine whenever the table asks.
class PlayerListViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
    Q_OBJECT

public:
    // The label's font size and the space around the text of a row.
    static constexpr double kFontSize = 14;
    static constexpr double kVerticalPadding = 10;
    // Height of a row while the delegate is gone.
    static constexpr double kFallbackRowHeight = 16;

    explicit PlayerListViewController(QWidget* parent = nullptr);
    ~PlayerListViewController() override;

    PlayerListViewControllerDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(PlayerListViewControllerDelegate* delegate) { delegate_.reset(delegate); }

    ScrollView* scrollView();
    TableView* tableView();
    QMenu* menu() const { return menu_; }
    QAction* deleteAction() const { return deleteAction_; }
    QAction* rematchAction() const { return rematchAction_; }

    // Row heights computed so far, by row index; kept for the life of the panel.
    const QHash<int, double>& cellHeightDic() const { return cellHeightDic_; }

    // The row of the playing file; none when nothing plays or it is not listed.
    std::optional<int> playingRow() const;

    // Double-click action of the table: plays the selected row.
    void onDoubleClickTableRow();
    // "删除": takes the clicked row's file off the play list.
    void onClickDeleteItem();
    void onClickRematchItem();
    // Whether the row the menu is for holds the playing item.
    bool clickedIsCurrent();

    // The panel's size, no taller than its rows need.
    QSize sizeHint() const override;

    // TableViewDataSource, TableViewDelegate.
    int numberOfRowsInTableView(TableView* tableView) override;
    QWidget* tableViewViewForRow(TableView* tableView, int row) override;
    double tableViewHeightOfRow(TableView* tableView, int row) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    FileRef entry(int row) const;

    QPointer<ScrollView> scrollView_;
    QPointer<TableView> tableView_;
    QPointer<QMenu> menu_;
    QPointer<QAction> deleteAction_;
    QPointer<QAction> rematchAction_;
    QHash<int, double> cellHeightDic_;
    WeakDelegate<PlayerListViewControllerDelegate> delegate_;
};
