/*
 * Keeps a cached copy of the keyword list and writes it to the preferences after each change, then
 * brings the table back in line with it. The table view and its context menu are built on first
 * use, and the table pulls its rows from the cache through the data source methods. Buttons and
 * menu actions end in addKeyword or removeRow. A drag travels as a row number: it is written as
 * text when the drag starts, decoded on the drop, and turned by moveRows into steps that the table
 * replays.
 */
#include "settings/SubtitleOrderViewController.h"

#include <QAction>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include "settings/TextFieldAlert.h"
#include "storage/Preferences.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"
#include "ui/TitleTableViewCell.h"

const QString SubtitleOrderViewController::dragDropType = QStringLiteral("private.table-row");

SubtitleOrderViewController::SubtitleOrderViewController(Preferences& preferences, QWidget* parent)
    : ViewController(parent),
      preferences_(preferences),
      hintLabel_(new QLabel(tr("播放器会优先选择关键字靠前的字幕加载。拖动一行可调整顺序。"), this)),
      addButton_(new QPushButton(tr("添加…"), this)),
      removeButton_(new QPushButton(tr("删除"), this)) {
    setTitle(tr("字幕加载顺序"));
    hintLabel_->setWordWrap(true);
    hintLabel_->setTextFormat(Qt::PlainText);
    connect(addButton_, &QPushButton::clicked, this, &SubtitleOrderViewController::onTouchAddItem);
    connect(removeButton_, &QPushButton::clicked, this, &SubtitleOrderViewController::onClickRemoveButton);
}

// The callback is moved into a local and the member cleared before the call, so it runs at most
// once even if it reaches back to this object. It runs in the destructor's body, while the members
// still exist.
SubtitleOrderViewController::~SubtitleOrderViewController() {
    if (didClockCallBack) {
        auto callBack = std::move(didClockCallBack);
        didClockCallBack = nullptr;
        callBack();
    }
}

// An unset optional means "not read yet", which an empty list cannot express; a preference without
// a value becomes an empty list. Later calls return the cache without asking the preferences
// again.
const QStringList& SubtitleOrderViewController::dataSource() {
    if (!dataSource_) dataSource_ = preferences_.subtitleLoadOrder().value_or(QStringList());
    return *dataSource_;
}

TableView* SubtitleOrderViewController::tableView() {
    // Called for its side effect: building the scroll view also sets tableView_.
    scrollView();
    return tableView_;
}

ScrollView* SubtitleOrderViewController::scrollView() {
    if (!scrollView_) {
        auto* table = new TableView;
        table->setDataSource(this);
        table->setDelegate(this);
        table->registerForDraggedTypes({dragDropType});
        table->registerNibCell<TitleTableViewCell>();

        auto* menu = new QMenu(table);
        // The actions belong to the menu, and the menu to the table. The guarded pointer turns a
        // triggered action into nothing once the editor is gone.
        QPointer<SubtitleOrderViewController> self(this);
        addAction_ = menu->addAction(tr("添加字幕关键字"));
        connect(addAction_, &QAction::triggered, addAction_, [self] {
            if (self) self->onTouchAddItem();
        });
        deleteAction_ = menu->addAction(tr("删除"));
        connect(deleteAction_, &QAction::triggered, deleteAction_, [self] {
            if (self) self->onClickDeleteItem();
        });
        table->setMenu(menu);
        menu_ = menu;

        tableView_ = table;
        scrollView_ = new ScrollView(table, this);
    }
    return scrollView_;
}

void SubtitleOrderViewController::viewDidLoad() {
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(addButton_);
    buttons->addWidget(removeButton_);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hintLabel_);
    layout->addWidget(scrollView(), 1);
    layout->addLayout(buttons);
    tableView()->reloadData();
    connect(tableView()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SubtitleOrderViewController::updateButtons);
    // No selection change has been reported yet, so the remove button's first state is set by
    // hand.
    updateButtons();
}

void SubtitleOrderViewController::updateButtons() {
    const int row = tableView()->selectedRow();
    removeButton_->setEnabled(row >= 0 && row < dataSource().size());
}

void SubtitleOrderViewController::store() {
    preferences_.setSubtitleLoadOrder(dataSource());
}

int SubtitleOrderViewController::numberOfRowsInTableView(TableView*) {
    return static_cast<int>(dataSource().size());
}

double SubtitleOrderViewController::tableViewHeightOfRow(TableView*, int) {
    return kRowHeight;
}

QWidget* SubtitleOrderViewController::tableViewViewForRow(TableView* tableView, int row) {
    const QStringList& keywords = dataSource();
    if (row < 0 || row >= keywords.size()) return nullptr;
    auto* cell = tableView->dequeueReusableCell<TitleTableViewCell>();
    // The cell may have shown another row before, so its text is set on every request.
    cell->label()->setText(keywords[row]);
    return cell;
}

void SubtitleOrderViewController::onTouchAddItem() {
    QPointer<TextFieldAlert> alert = new TextFieldAlert(
        tr("添加字幕关键字"), tr("播放器会优先选择关键字靠前的字幕加载"), QSize(150, 25), this);
    alert->textField()->setPlaceholderText(tr("如：简中"));
    // The alert runs its own event loop, during which this editor can be destroyed and take its
    // child alert along. Both are therefore held by guarded pointers and tested again before use;
    // cancelled and empty input end here as well.
    QPointer<SubtitleOrderViewController> self(this);
    emit alertWillRun(alert);
    const std::optional<QString> text = alert ? alert->runModal() : std::nullopt;
    if (alert) delete alert.data();
    if (!self || !text || text->isEmpty()) return;
    addKeyword(*text);
}

bool SubtitleOrderViewController::addKeyword(const QString& keyword) {
    if (keyword.isEmpty()) return false;
    // The stored list is the truth: read it again before changing it.
    QStringList list = preferences_.subtitleLoadOrder().value_or(QStringList());
    // The comparison is exact and case-sensitive, so "chs" and "CHS" can stand side by side.
    if (list.contains(keyword)) return false;
    list.prepend(keyword);
    preferences_.setSubtitleLoadOrder(list);
    // The cache is replaced before the reload, because the table reads its rows from it.
    dataSource_ = list;
    tableView()->reloadData();
    return true;
}

void SubtitleOrderViewController::onClickDeleteItem() {
    // The menu acts on the clicked row, whereas the remove button acts on the selected one.
    removeRow(tableView()->clickedRow());
}

void SubtitleOrderViewController::onClickRemoveButton() {
    removeRow(tableView()->selectedRow());
}

void SubtitleOrderViewController::removeRow(int row) {
    // Fills the cache first, since the lines below dereference the optional directly.
    dataSource();
    if (row < 0 || row >= dataSource_->size()) return;
    dataSource_->removeAt(row);
    store();
    tableView()->reloadData();
    updateButtons();
}

QMimeData* SubtitleOrderViewController::tableViewPasteboardWriterForRow(TableView*, int row) {
    if (row < 0 || row >= dataSource().size()) return nullptr;
    auto* item = new QMimeData;
    // The row goes out as decimal text, row 3 as "3", which draggedIndexes parses back.
    item->setData(dragDropType, QByteArray::number(row));
    return item;
}

bool SubtitleOrderViewController::tableViewValidateDrop(TableView*, const QList<const QMimeData*>&, int,
                                                        DropOperation operation) {
    // Only drops between rows are accepted; a drop onto a row has no meaning in a flat list.
    return operation == DropOperation::above;
}

QList<int> SubtitleOrderViewController::draggedIndexes(const QList<const QMimeData*>& items) {
    QList<int> indexes;
    for (const QMimeData* item : items) {
        if (!item || !item->hasFormat(dragDropType)) continue;
        bool ok = false;
        const int index = QString::fromUtf8(item->data(dragDropType)).toInt(&ok, 10);
        if (ok) indexes.append(index);
    }
    return indexes;
}

QList<SubtitleOrderViewController::RowMove> SubtitleOrderViewController::moveRows(QStringList& list,
                                                                                  const QList<int>& indexes,
                                                                                  int row) {
    QList<RowMove> moves;
    const int count = static_cast<int>(list.size());
    // A target equal to the count is valid and means after the last row.
    row = std::clamp(row, 0, count);
    int oldOffset = 0;
    int newOffset = 0;
    QSet<int> seen;
    for (int index : indexes) {
        // An index that is not a row of this list, or a row given twice, would move the wrong
        // keyword or fall outside the list.
        if (index < 0 || index >= count || seen.contains(index)) continue;
        seen.insert(index);
        // A row from above the target leaves a gap, so it lands at row - 1, and the next such row
        // has shifted up by one. With A B C D, indexes 0 and 1 and target 3, the steps are 0 to 2
        // twice, giving C A B D.
        if (index < row) {
            const int from = index + oldOffset;
            list.move(from, row - 1);
            moves.append({from, row - 1});
            --oldOffset;
        } else {
            // A row from below keeps its index, but each one placed pushes the next landing spot
            // down. With A B C D, indexes 2 and 3 and target 1, the steps are 2 to 1 and 3 to 2,
            // giving A C D B.
            list.move(index, row + newOffset);
            moves.append({index, row + newOffset});
            ++newOffset;
        }
    }
    return moves;
}

bool SubtitleOrderViewController::tableViewAcceptDrop(TableView* tableView,
                                                      const QList<const QMimeData*>& items, int row,
                                                      DropOperation operation) {
    if (operation != DropOperation::above) return false;
    const QList<int> indexes = draggedIndexes(items);
    dataSource();
    tableView->beginUpdates();
    // moveRows runs once, before the first step, so the cache already holds the final order while
    // the table replays the moves. Each pair counts rows as the previous pair left them, so the
    // order of the steps matters.
    for (const RowMove& move : moveRows(*dataSource_, indexes, row)) {
        tableView->removeRowsAtIndexes({move.from});
        tableView->insertRowsAtIndexes({move.to});
    }
    tableView->endUpdates();
    store();
    return true;
}
