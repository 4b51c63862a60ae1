#pragma once

#include <QList>
#include <QString>
#include <QWidget>

// The list of the keys over the picture (? or F1): the bindings of every action that has one,
// group by group in columns, in the current language. A click or the same key closes it.
class KeyListOverlay : public QWidget {
    Q_OBJECT

public:
    struct Row {
        QString keys;
        QString text;
    };
    struct Group {
        QString title;
        QList<Row> rows;
    };

    explicit KeyListOverlay(QWidget* parent = nullptr);

    void setGroups(const QList<Group>& groups);
    const QList<Group>& groups() const { return groups_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QList<Group> groups_;
};
