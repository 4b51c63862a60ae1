#pragma once

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

#include "ui/ViewController.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"

class TextFieldAlert;

// Editor of the subtitle keyword order "右键编辑": the keywords in priority order, extended and
// trimmed through the context menu and reordered by dragging rows. Every change is stored at
// once; the list and the stored preference stay equal.
class SubtitleOrderViewController : public ViewController,
                                    public TableViewDataSource,
                                    public TableViewDelegate {
    Q_OBJECT

public:
    // The private type of row moves.
    static const QString dragDropType;
    static constexpr double kRowHeight = 35;

    // One row move of a drop, as the table carries it out: remove `from`, insert at `to`.
    struct RowMove {
        int from;
        int to;
        bool operator==(const RowMove&) const = default;
    };

    explicit SubtitleOrderViewController(QWidget* parent = nullptr);
    // Runs didClockCallBack.
    ~SubtitleOrderViewController() override;

    // Run once, when the editor is destroyed.
    std::function<void()> didClockCallBack;

    // The keywords, read from the preference on first use.
    const QStringList& dataSource();
    ScrollView* scrollView();
    TableView* tableView();
    QMenu* menu() const { return menu_; }
    QAction* addAction() const { return addAction_; }
    QAction* deleteAction() const { return deleteAction_; }

    // Moves the keywords at `indexes` (in the order the dragged rows come) above row `row`;
    // gives the moves made. Indexes outside the list are skipped.
    static QList<RowMove> moveRows(QStringList& list, const QList<int>& indexes, int row);
    // The row indexes a drop carries, skipping items without a decimal index.
    static QList<int> draggedIndexes(const QList<const QMimeData*>& items);

    // Context menu actions.
    void onTouchAddItem();
    void onClickDeleteItem();
    // Adds a keyword at the front unless the list already holds it; false when nothing changed.
    bool addKeyword(const QString& keyword);

    // TableViewDataSource, TableViewDelegate.
    int numberOfRowsInTableView(TableView* tableView) override;
    QWidget* tableViewViewForRow(TableView* tableView, int row) override;
    double tableViewHeightOfRow(TableView* tableView, int row) override;
    QMimeData* tableViewPasteboardWriterForRow(TableView* tableView, int row) override;
    bool tableViewValidateDrop(TableView* tableView, const QList<const QMimeData*>& items, int row,
                               DropOperation operation) override;
    bool tableViewAcceptDrop(TableView* tableView, const QList<const QMimeData*>& items, int row,
                             DropOperation operation) override;

signals:
    // The add dialog is about to run (tests answer it from here).
    void alertWillRun(TextFieldAlert* alert);

protected:
    void viewDidLoad() override;

private:
    void store();

    std::optional<QStringList> dataSource_;
    QPointer<ScrollView> scrollView_;
    QPointer<TableView> tableView_;
    QPointer<QMenu> menu_;
    QPointer<QAction> addAction_;
    QPointer<QAction> deleteAction_;
};
