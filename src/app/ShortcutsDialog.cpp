/*
 * Fills a read-only two-column table with the shortcuts found in a menu bar, all inside the
 * constructor. For each top-level menu, collect() gathers the actions that have keys, plainText()
 * cleans their captions and addRow() appends them; fixed rows for the mouse follow. The menus are
 * read just once, so a shortcut changed later does not show in a dialog already built.
 */
#include "app/ShortcutsDialog.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The item's text without its mnemonic marks and the trailing dots of "opens a window".
QString plainText(const QAction* action) {
    QString text = action->text();
    // A doubled ampersand stands for a real one, so it is parked as \x01 while the single marks
    // go: "A && &B" becomes "A & B".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    if (text.endsWith(QChar(0x2026))) text.chop(1);
    return text;
}

void collect(const QMenu* menu, QList<const QAction*>& into) {
    for (const QAction* action : menu->actions()) {
        // A submenu's items take the place of its own entry, which keeps the list in menu order;
        // shortcuts on the entry itself are not looked at.
        if (const QMenu* inner = action->menu()) {
            collect(inner, into);
        } else if (!action->isSeparator() && !action->shortcuts().isEmpty()) {
            into.append(action);
        }
    }
}

}  // namespace

ShortcutsDialog::ShortcutsDialog(QMenuBar* bar, QWidget* parent)
    : QDialog(parent), table_(new QTableWidget(0, 2, this)) {
    setWindowTitle(tr("快捷键"));
    table_->setHorizontalHeaderLabels({tr("按键"), tr("操作")});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setFocusPolicy(Qt::NoFocus);
    table_->setShowGrid(false);
    table_->setAlternatingRowColors(true);
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setStretchLastSection(true);
    // Fixed heights let the window's height be worked out below as rows times one section size.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 10);

    if (bar) {
        for (const QAction* top : bar->actions()) {
            QList<const QAction*> items;
            if (const QMenu* menu = top->menu()) collect(menu, items);
            for (const QAction* action : items) {
                QStringList keys;
                for (const QKeySequence& key : action->shortcuts())
                    keys.append(key.toString(QKeySequence::NativeText));
                addRow(keys.join(QStringLiteral(" / ")), plainText(action));
            }
        }
    }
    // What no menu item says: the mouse over the picture.
    addRow(tr("双击画面"), tr("全屏"));
    addRow(tr("滚轮"), tr("调节音量"));
    addRow(tr("拖入文件或文件夹"), tr("打开"));

    auto* close = new QPushButton(tr("关闭"), this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_, 1);
    layout->addLayout(buttons);
    // Every row in sight where the screen allows.
    const int rows = table_->rowCount() * table_->verticalHeader()->defaultSectionSize();
    // With rows of 26 and a header of 24, 20 rows ask for 520 + 24 + 90 = 634; one more would pass
    // 640, and the table scrolls instead.
    resize(440, qMin(rows + table_->horizontalHeader()->sizeHint().height() + 90, 640));
}

void ShortcutsDialog::addRow(const QString& keys, const QString& what) {
    const int row = table_->rowCount();
    // The row must exist before setItem() can fill it; the table then owns the items.
    table_->insertRow(row);
    table_->setItem(row, 0, new QTableWidgetItem(keys));
    table_->setItem(row, 1, new QTableWidgetItem(what));
}
