/*
 * Tests TableView against a small data source and delegate, covering cell reuse, selection,
 * context menus, drag and drop, and batched updates. Rows plays both roles: the table asks it for
 * counts, heights and cells on reloadData(), and hands it drops, which it records for the test to
 * compare. Changing its titles has no effect on the table until the next reload or the end of a
 * batch. Mouse, menu and drop events are sent straight to widgets, at positions worked out from
 * the row heights.
 */
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>

#include "ui/SliderTableViewCell.h"
#include "ui/TableView.h"
#include "ui/TitleTableViewCell.h"

namespace {

const QString kRowType = QStringLiteral("application/x-tovalu-test-row");

// A panel-like owner of a table: rows are titles, heights alternate, rows can be dragged.
class Rows : public QObject, public TableViewDataSource, public TableViewDelegate {
public:
    QStringList titles;
    // May be shorter than titles; a row without an entry is 40 high.
    QList<double> heights;
    // One entry per accepted drop: the target row, the operation, and the dragged rows in the
    // order their items arrived.
    QList<std::tuple<int, DropOperation, QList<int>>> drops;

    int numberOfRowsInTableView(TableView*) override { return int(titles.size()); }
    double tableViewHeightOfRow(TableView*, int row) override { return heights.value(row, 40); }
    QWidget* tableViewViewForRow(TableView* table, int row) override {
        auto* cell = table->dequeueReusableCell<TitleTableViewCell>();
        // A reused cell still carries its former title, so the text is set each time; an index
        // past the end gives an empty string.
        cell->label()->setText(titles.value(row));
        return cell;
    }
    QMimeData* tableViewPasteboardWriterForRow(TableView*, int row) override {
        auto* data = new QMimeData;
        // The row travels as decimal text and is read back with toInt() in tableViewAcceptDrop, so
        // the two must change together.
        data->setData(kRowType, QByteArray::number(row));
        return data;
    }
    bool tableViewValidateDrop(TableView*, const QList<const QMimeData*>&, int,
                               DropOperation operation) override {
        // Only drops between rows are allowed; a drop onto a row is refused here and must not
        // reach tableViewAcceptDrop.
        return operation == DropOperation::above;
    }
    bool tableViewAcceptDrop(TableView*, const QList<const QMimeData*>& items, int row,
                             DropOperation operation) override {
        QList<int> rows;
        for (const QMimeData* item : items) rows.append(item->data(kRowType).toInt());
        drops.append({row, operation, rows});
        return true;
    }
};

}  // namespace

TEST(TableViewTest, UnregisteredClassGivesAPlainInstance) {
    TableView table;
    // A cell dequeued outside a reload is not placed in the table, so the test takes ownership of
    // it.
    std::unique_ptr<TitleTableViewCell> cell(table.dequeueReusableCell<TitleTableViewCell>());
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->identifier().isEmpty());
    table.registerCell<TitleTableViewCell>();
    std::unique_ptr<TitleTableViewCell> registered(table.dequeueReusableCell<TitleTableViewCell>());
    // Registration is what gives a cell its identifier, and that identifier is the class name.
    EXPECT_EQ(registered->identifier(), QStringLiteral("TitleTableViewCell"));
}

TEST(TableViewTest, RowsComeFromTheDataSourceAndRegisteredCellsAreReused) {
    Rows rows;
    rows.titles = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    rows.heights = {80, 40, 35};
    TableView table;
    table.registerNibCell<TitleTableViewCell>();
    table.setDataSource(&rows);
    table.setDelegate(&rows);
    table.resize(400, 300);
    table.reloadData();
    ASSERT_EQ(table.numberOfRows(), 3);
    EXPECT_EQ(table.rowHeight(0), 80);
    EXPECT_EQ(table.rowHeight(2), 35);
    QList<QWidget*> before;
    // Remembers the three cells of the first build. After the reload, the two remaining rows must
    // be served from these and not from new ones.
    for (int row = 0; row < 3; ++row) before.append(table.viewAtRow(row));
    EXPECT_EQ(table.viewAtRow<TitleTableViewCell>(1)->label()->text(), QStringLiteral("b"));

    rows.titles = {QStringLiteral("c"), QStringLiteral("b")};
    table.reloadData();
    ASSERT_EQ(table.numberOfRows(), 2);
    EXPECT_TRUE(before.contains(table.viewAtRow(0)));
    EXPECT_TRUE(before.contains(table.viewAtRow(1)));
    // The reused cell showed another row or title before, so this proves it was filled again and
    // not just kept.
    EXPECT_EQ(table.viewAtRow<TitleTableViewCell>(0)->label()->text(), QStringLiteral("c"));
}

TEST(TableViewTest, RecycledSliderCellsForgetTheirStep) {
    struct SliderRows : TableViewDataSource, TableViewDelegate {
        int numberOfRowsInTableView(TableView*) override { return 1; }
        QWidget* tableViewViewForRow(TableView* table, int) override {
            // Hands the cell back without configuring it, so a setting left from its previous use
            // would stay visible to the test.
            return table->dequeueReusableCell<SliderTableViewCell>();
        }
    } rows;
    TableView table;
    table.registerNibCell<SliderTableViewCell>();
    table.setDataSource(&rows);
    table.setDelegate(&rows);
    table.reloadData();
    auto* cell = table.viewAtRow<SliderTableViewCell>(0);
    ASSERT_NE(cell, nullptr);
    cell->setStep(25);
    cell->valueSlider()->setContinuous(true);
    table.reloadData();
    // Without this the checks below would also pass on a brand new cell, which has nothing to
    // forget.
    ASSERT_EQ(table.viewAtRow<SliderTableViewCell>(0), cell);
    EXPECT_EQ(cell->step(), 0u);
    EXPECT_FALSE(cell->valueSlider()->isContinuous());
}

TEST(TableViewTest, DataSourceThatIsGoneGivesNoRows) {
    TableView table;
    {
        // The source lives only inside this block, so the second reload happens with the source
        // destroyed while the table still exists. The table has to notice this by itself, since
        // nobody calls setDataSource(nullptr).
        Rows rows;
        rows.titles = {QStringLiteral("a")};
        table.setDataSource(&rows);
        table.setDelegate(&rows);
        table.reloadData();
        EXPECT_EQ(table.numberOfRows(), 1);
    }
    table.reloadData();
    EXPECT_EQ(table.numberOfRows(), 0);
    EXPECT_EQ(table.dataSource(), nullptr);
}

TEST(TableViewTest, ClicksSelectRowsAndDoubleClicksRunTheAction) {
    Rows rows;
    rows.titles = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    TableView table;
    table.setDataSource(&rows);
    table.setDelegate(&rows);
    table.resize(300, 200);
    table.show();
    table.reloadData();
    QList<std::pair<int, int>> actions;  // (selected, clicked)
    table.setDoubleAction([&](TableView* t) { actions.append({t->selectedRow(), t->clickedRow()}); });
    // -1 stands for no row, for the selected row as well as the clicked one.
    EXPECT_EQ(table.selectedRow(), -1);
    // Clicks land on the cell's label and still reach the table.
    QWidget* label = table.viewAtRow<TitleTableViewCell>(1)->label();
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(table.selectedRow(), 1);
    EXPECT_EQ(table.clickedRow(), 1);
    QTest::mouseDClick(label, Qt::LeftButton, {}, QPoint(5, 5));
    // Exactly one pair: the single click before it selected the row but did not run the double
    // action.
    EXPECT_EQ(actions, (QList<std::pair<int, int>>{{1, 1}}));
    // Below the last row there is no clicked row.
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, QPoint(5, 190));
    // The three rows end at 3 * 40 = 120, so y = 190 hits empty space. The action still runs
    // there, and a handler has to expect a clicked row of -1.
    EXPECT_EQ(actions.last().second, -1);
}

TEST(TableViewTest, ContextMenuSetsTheClickedRow) {
    Rows rows;
    rows.titles = {QStringLiteral("a"), QStringLiteral("b")};
    rows.heights = {40, 40};
    TableView table;
    QMenu menu;
    menu.addAction(QStringLiteral("删除"));
    table.setMenu(&menu);
    table.setDataSource(&rows);
    table.setDelegate(&rows);
    table.resize(300, 200);
    table.show();
    table.reloadData();
    // With two rows of 40, y = 50 lies in row 1, which covers 40 to 79.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 50),
                            table.viewport()->mapToGlobal(QPoint(10, 50)));
    QCoreApplication::sendEvent(table.viewport(), &event);
    EXPECT_EQ(table.clickedRow(), 1);
    EXPECT_TRUE(menu.isVisible());
    // Closes the popup so that it does not take input meant for the next test.
    menu.hide();
}

TEST(TableViewTest, DropsBetweenRowsReachTheDelegateWithTheDraggedRows) {
    Rows rows;
    rows.titles = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    rows.heights = {40, 40, 40, 40};
    TableView table;
    table.setDataSource(&rows);
    table.setDelegate(&rows);
    table.registerForDraggedTypes({kRowType});
    table.resize(300, 300);
    table.show();
    table.reloadData();

    // The rows are passed as {1, 0}, yet the drops below expect {0, 1}: the items are written in
    // table order, whatever order the rows are given in.
    std::unique_ptr<QMimeData> data(table.pasteboardDataForRows({1, 0}));
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(TableView::draggedItems(data.get()).size(), 2);

    // Replays the sequence Qt delivers for a drag over a widget: enter, move, drop. The result is
    // whether the final drop was accepted.
    auto drop = [&](QPoint position) {
        QDragEnterEvent enter(position, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(table.viewport(), &enter);
        QDragMoveEvent move(position, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(table.viewport(), &move);
        QDropEvent dropEvent(QPointF(position), Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(table.viewport(), &dropEvent);
        return dropEvent.isAccepted();
    };
    using Op = TableViewDelegate::DropOperation;
    EXPECT_TRUE(drop(QPoint(20, 160 + 20)));  // below the last row: above row 4
    EXPECT_FALSE(drop(QPoint(20, 40 + 20)));  // onto the middle of row 1: refused
    EXPECT_TRUE(drop(QPoint(20, 80 + 2)));    // the top edge of row 2
    // Three drops were tried; the refused one must leave no record.
    ASSERT_EQ(rows.drops.size(), 2);
    EXPECT_EQ(rows.drops[0], std::make_tuple(4, Op::above, QList<int>{0, 1}));
    EXPECT_EQ(rows.drops[1], std::make_tuple(2, Op::above, QList<int>{0, 1}));
}

TEST(TableViewTest, UpdatesInABatchRebuildOnceAtTheEnd) {
    Rows rows;
    rows.titles = {QStringLiteral("a"), QStringLiteral("b")};
    TableView table;
    table.setDataSource(&rows);
    table.setDelegate(&rows);
    table.reloadData();
    table.beginUpdates();
    // The titles become b, a. The two calls below describe that move to the table, taking out old
    // row 1 and putting in a new row 0.
    rows.titles.move(1, 0);
    table.removeRowsAtIndexes({1});
    table.insertRowsAtIndexes({0});
    // The source already says "b" for row 0, but inside the batch the table must keep the cells it
    // has.
    EXPECT_EQ(table.viewAtRow<TitleTableViewCell>(0)->label()->text(), QStringLiteral("a"));
    table.endUpdates();
    EXPECT_EQ(table.viewAtRow<TitleTableViewCell>(0)->label()->text(), QStringLiteral("b"));
}
