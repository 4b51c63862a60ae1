#pragma once

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

#include "ui/ScrollView.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/ViewController.h"

class Preferences;

class QLabel;
class QPushButton;
class TextFieldAlert;

// Editor of the subtitle keyword order "字幕加载顺序": the keywords in priority order under a
// line that says what they do, extended and trimmed with the buttons below the list (or its
// context menu) and reordered by dragging rows. Every change is stored at once; the list and
// the stored preference stay equal.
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

    explicit SubtitleOrderViewController(Preferences& preferences, QWidget* parent = nullptr);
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
    QLabel* hintLabel() const { return hintLabel_; }
    QPushButton* addButton() const { return addButton_; }
    // Enabled while a row is selected.
    QPushButton* removeButton() const { return removeButton_; }

    // Moves the keywords at `indexes` (in the order the dragged rows come) above row `row`;
    // gives the moves made. Indexes outside the list are skipped.
    static QList<RowMove> moveRows(QStringList& list, const QList<int>& indexes, int row);
    // The row indexes a drop carries, skipping items without a decimal index.
    static QList<int> draggedIndexes(const QList<const QMimeData*>& items);

    // Context menu actions (the add button's too).
    void onTouchAddItem();
    void onClickDeleteItem();
    // The remove button: the selected row goes.
    void onClickRemoveButton();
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
    void removeRow(int row);
    void updateButtons();

    Preferences& preferences_;
    std::optional<QStringList> dataSource_;
    QPointer<ScrollView> scrollView_;
    QPointer<TableView> tableView_;
    QPointer<QMenu> menu_;
    QPointer<QAction> addAction_;
    QPointer<QAction> deleteAction_;
    QLabel* hintLabel_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* removeButton_ = nullptr;
};
