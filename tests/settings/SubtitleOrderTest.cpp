#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <memory>

#include "settings/AlertAnswer.h"
#include "settings/GlobalSettingViewController.h"
#include "settings/SubtitleOrderViewController.h"
#include "storage/Preferences.h"
#include "ui/TableTestSupport.h"
#include "ui/TableView.h"
#include "ui/TitleDetailTableViewCell.h"
#include "ui/TitleTableViewCell.h"

using namespace settingstest;
using namespace tabletest;
using Move = SubtitleOrderViewController::RowMove;
using DropOperation = TableViewDelegate::DropOperation;

namespace {

std::optional<QStringList> stored() {
    return Preferences::shared().subtitleLoadOrder();
}

struct Editor {
    Editor() {
        editor = std::make_unique<SubtitleOrderViewController>(Preferences::shared());
        editor->view();
        editor->show();
    }
    TableView* table() { return editor->tableView(); }
    QStringList rows() {
        QStringList shown;
        for (int row = 0; row < table()->numberOfRows(); ++row) {
            shown << table()->viewAtRow<TitleTableViewCell>(row)->label()->text();
        }
        return shown;
    }
    // Chooses "添加字幕关键字" (or presses "添加…") and answers its dialog.
    void add(std::optional<QString> text, bool withButton = false) {
        auto connection = QObject::connect(
            editor.get(), &SubtitleOrderViewController::alertWillRun, [&](TextFieldAlert* alert) {
                alertSeen = alert->messageLabel()->text() + "|" + alert->informativeLabel()->text() + "|" +
                            alert->textField()->placeholderText();
                answer(alert, text);
            });
        if (withButton) {
            editor->addButton()->click();
        } else {
            editor->addAction()->trigger();
        }
        QObject::disconnect(connection);
    }
    // Drags rows as the table would: one item per row, dropped above `row`.
    bool drop(const QList<int>& dragged, int row, DropOperation operation = DropOperation::above) {
        QList<QMimeData*> owned;
        QList<const QMimeData*> items;
        for (int index : dragged) {
            QMimeData* item = editor->tableViewPasteboardWriterForRow(table(), index);
            owned << item;
            items << item;
        }
        const bool accepted = editor->tableViewValidateDrop(table(), items, row, operation) &&
                              editor->tableViewAcceptDrop(table(), items, row, operation);
        qDeleteAll(owned);
        return accepted;
    }

    QString alertSeen;
    std::unique_ptr<SubtitleOrderViewController> editor;
};

}  // namespace

TEST(SubtitleOrderEditor, ShowsTheStoredKeywordsInRowsOf35) {
    Preferences::shared().setSubtitleLoadOrder(QStringList{"简", "繁", "chs"});
    Editor e;
    EXPECT_EQ(e.editor->title(), "字幕加载顺序");
    EXPECT_EQ(e.editor->size(), QSize(500, 500));
    EXPECT_EQ(e.rows(), (QStringList{"简", "繁", "chs"}));
    for (int row = 0; row < 3; ++row) EXPECT_EQ(e.table()->rowHeight(row), 35);
    ASSERT_EQ(e.editor->menu()->actions().size(), 2);
    EXPECT_EQ(e.editor->menu()->actions()[0]->text(), "添加字幕关键字");
    EXPECT_EQ(e.editor->menu()->actions()[1]->text(), "删除");
    EXPECT_EQ(e.table()->registeredDraggedTypes(), QStringList{"private.table-row"});
}

TEST(SubtitleOrderEditor, AddsNewestFirstAndIgnoresDuplicates) {
    Editor e;
    EXPECT_TRUE(e.rows().isEmpty());
    e.add(QStringLiteral("chs"));
    EXPECT_EQ(e.alertSeen, "添加字幕关键字|播放器会优先选择关键字靠前的字幕加载|如：简中");
    e.add(QStringLiteral("cht"));
    EXPECT_EQ(e.rows(), (QStringList{"cht", "chs"}));
    EXPECT_EQ(stored(), (QStringList{"cht", "chs"}));

    e.add(QStringLiteral("chs"));
    EXPECT_EQ(stored(), (QStringList{"cht", "chs"}));
    // Compared by exact text: a trailing space makes another keyword.
    e.add(QStringLiteral("chs "));
    EXPECT_EQ(stored(), (QStringList{"chs ", "cht", "chs"}));

    e.add(QString());
    e.add(std::nullopt);
    EXPECT_EQ(stored(), (QStringList{"chs ", "cht", "chs"}));
    EXPECT_EQ(e.rows(), *stored());
}

TEST(SubtitleOrderEditor, AddingReadsTheStoredListFirst) {
    Editor e;
    e.editor->dataSource();
    Preferences::shared().setSubtitleLoadOrder(QStringList{"sc"});
    e.add(QStringLiteral("tc"));
    EXPECT_EQ(stored(), (QStringList{"tc", "sc"}));
    EXPECT_EQ(e.rows(), (QStringList{"tc", "sc"}));
}

TEST(SubtitleOrderEditor, DeletesTheRowUnderTheMenu) {
    Preferences::shared().setSubtitleLoadOrder(QStringList{"a", "b", "c"});
    Editor e;
    openContextMenuAt(e.table(), 1);
    e.editor->deleteAction()->trigger();
    EXPECT_EQ(stored(), (QStringList{"a", "c"}));
    EXPECT_EQ(e.rows(), (QStringList{"a", "c"}));

    openContextMenuAt(e.table(), -1);  // below the rows
    e.editor->deleteAction()->trigger();
    EXPECT_EQ(stored(), (QStringList{"a", "c"}));

    for (int i = 0; i < 2; ++i) {
        openContextMenuAt(e.table(), 0);
        e.editor->deleteAction()->trigger();
    }
    // An empty list is stored, not removed, and the summary shows it as unspecified.
    EXPECT_EQ(stored(), QStringList{});
    EXPECT_EQ(GlobalSettingViewController::subtitleOrderText(stored()), "未指定");
}

TEST(SubtitleOrderEditor, SaysWhatTheOrderDoesAndEditsWithItsButtons) {
    Preferences::shared().setSubtitleLoadOrder(QStringList{"a", "b", "c"});
    Editor e;
    EXPECT_TRUE(e.editor->hintLabel()->isVisible());
    EXPECT_EQ(e.editor->hintLabel()->text(), "播放器会优先选择关键字靠前的字幕加载。拖动一行可调整顺序。");
    EXPECT_EQ(e.editor->addButton()->text(), "添加…");
    EXPECT_EQ(e.editor->removeButton()->text(), "删除");
    EXPECT_TRUE(e.editor->addButton()->isVisible());
    // Nothing selected: nothing to remove.
    EXPECT_FALSE(e.editor->removeButton()->isEnabled());

    e.add(QStringLiteral("d"), true);
    EXPECT_EQ(e.alertSeen, "添加字幕关键字|播放器会优先选择关键字靠前的字幕加载|如：简中");
    EXPECT_EQ(stored(), (QStringList{"d", "a", "b", "c"}));

    clickRow(e.table(), 2);
    EXPECT_TRUE(e.editor->removeButton()->isEnabled());
    e.editor->removeButton()->click();
    EXPECT_EQ(stored(), (QStringList{"d", "a", "c"}));
    EXPECT_EQ(e.rows(), (QStringList{"d", "a", "c"}));
    // The row that took its place is selected: pressing again goes on down the list.
    e.editor->removeButton()->click();
    e.editor->removeButton()->click();
    EXPECT_EQ(stored(), (QStringList{"d", "a"}));
    EXPECT_FALSE(e.editor->removeButton()->isEnabled());
}

TEST(SubtitleOrderMoves, IndexArithmetic) {
    const struct {
        QStringList list;
        QList<int> dragged;
        int row;
        QStringList result;
    } cases[] = {
        {{"1", "2", "3"}, {2}, 0, {"3", "1", "2"}},                         // last above the first
        {{"1", "2", "3"}, {0}, 3, {"2", "3", "1"}},                         // first below the last
        {{"0", "1", "2", "3"}, {0, 1}, 4, {"2", "3", "0", "1"}},            // two rows to the end
        {{"0", "1", "2", "3"}, {2, 3}, 0, {"2", "3", "0", "1"}},            // two rows to the top
        {{"a", "b", "c", "d", "e"}, {0, 4}, 2, {"b", "a", "e", "c", "d"}},  // from both sides
        {{"a", "b", "c"}, {1}, 1, {"a", "b", "c"}},                         // onto its own place
        {{"a", "b", "c"}, {1}, 2, {"a", "b", "c"}},
        {{"a", "b", "c"}, {7, -1}, 0, {"a", "b", "c"}},  // rows of no list
    };
    for (const auto& c : cases) {
        QStringList list = c.list;
        SubtitleOrderViewController::moveRows(list, c.dragged, c.row);
        EXPECT_EQ(list, c.result) << c.list.join(',').toStdString() << " row " << c.row;
    }
    QStringList list{"0", "1", "2", "3"};
    EXPECT_EQ(SubtitleOrderViewController::moveRows(list, {0, 1}, 4), (QList<Move>{{0, 3}, {0, 3}}));
}

TEST(SubtitleOrderEditor, DraggingRowsReordersAndStores) {
    Preferences::shared().setSubtitleLoadOrder(QStringList{"1", "2", "3"});
    Editor e;
    EXPECT_TRUE(e.drop({2}, 0));
    EXPECT_EQ(e.rows(), (QStringList{"3", "1", "2"}));
    EXPECT_EQ(stored(), (QStringList{"3", "1", "2"}));

    // A drop onto the middle of a row is refused.
    EXPECT_FALSE(e.drop({0}, 1, DropOperation::on));
    EXPECT_EQ(stored(), (QStringList{"3", "1", "2"}));

    // Items without a decimal index are skipped.
    QMimeData junk;
    junk.setData(SubtitleOrderViewController::dragDropType, "x1");
    QMimeData missing;
    std::unique_ptr<QMimeData> first(e.editor->tableViewPasteboardWriterForRow(e.table(), 0));
    EXPECT_TRUE(
        e.editor->tableViewAcceptDrop(e.table(), {&junk, &missing, first.get()}, 3, DropOperation::above));
    EXPECT_EQ(stored(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(e.rows(), (QStringList{"1", "2", "3"}));
}

TEST(SubtitleOrderEditor, ReportsItsEndOnce) {
    int calls = 0;
    {
        Editor e;
        e.editor->didClockCallBack = [&calls] { ++calls; };
        e.editor->close();
        EXPECT_EQ(calls, 0);
    }
    EXPECT_EQ(calls, 1);
}
