#pragma once

#include <QListView>

// A list of the library screen. While it has the focus, the keys a list answers to (arrows,
// Enter, Home/End, typing to search) are its own, not the player's menu shortcuts that share
// them; Left and Right at the list's side move to the neighbouring list.
class LibraryListView final : public QListView {
    Q_OBJECT

public:
    explicit LibraryListView(QWidget* parent = nullptr);

signals:
    void leftPressed();
    void rightPressed();
    void contextMenuAsked(const QModelIndex& index, const QPoint& globalPos);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};
