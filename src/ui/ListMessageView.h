#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QStackedLayout;

// A list with what to say in its place when it has nothing to show: a headline and, under it,
// advice on what to try. A failure that leaves the rows in place is told by a note under the
// list instead, so that no message is ever drawn over the rows.
class ListMessageView : public QWidget {
    Q_OBJECT
public:
    // Takes the list as its child.
    explicit ListMessageView(QWidget* list, QWidget* parent = nullptr);

    QWidget* list() const { return list_; }

    // The message in place of the list (advice may be empty).
    void showMessage(const QString& headline, const QString& advice = QString());
    // The list again, the message gone.
    void showList();
    bool isShowingMessage() const;
    QString headline() const;
    QString advice() const;

    // A line under the list; empty: none.
    void setNote(const QString& text);
    QString note() const;

    QLabel* headlineLabel() const { return headline_; }
    QLabel* adviceLabel() const { return advice_; }
    QLabel* noteLabel() const { return note_; }

private:
    QPointer<QWidget> list_;
    QWidget* messagePage_;
    QLabel* headline_;
    QLabel* advice_;
    QLabel* note_;
    QStackedLayout* stack_;
};
