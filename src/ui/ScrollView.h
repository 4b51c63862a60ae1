#pragma once

#include <QScrollArea>

// A frameless scroll area whose scroll bars show when needed. Its document view is sized to
// the visible area (a table scrolls itself inside it). Placed by frame rather than by a layout,
// it keeps its distances to the parent's edges when the parent resizes.
class ScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit ScrollView(QWidget* parent = nullptr);
    explicit ScrollView(QWidget* documentView, QWidget* parent);

    void setDocumentView(QWidget* view);
    // The document view as the type the caller keeps in it; null when it is of another type.
    template <class T = QWidget>
    T* documentView() const {
        return qobject_cast<T*>(widget());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void watchParent();

    QWidget* watchedParent_ = nullptr;
};
