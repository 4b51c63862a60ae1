#pragma once

#include <QDialog>

class QMenuBar;
class QTableWidget;

// The 快捷键 window: every key of the menus, with the item it runs, menu by menu, then what the
// mouse does over the picture. Read from the menu bar when the window opens, so that it always
// lists the keys the menus answer to.
class ShortcutsDialog : public QDialog {
    Q_OBJECT

public:
    explicit ShortcutsDialog(QMenuBar* bar, QWidget* parent = nullptr);

    // Two columns: the keys (several joined by " / ") and what they do.
    QTableWidget* table() const { return table_; }

private:
    void addRow(const QString& keys, const QString& what);

    QTableWidget* table_;
};
