#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class QVariantAnimation;
class QWidget;

// Flashes a view's background green and fades it out, to show the user which area a setting
// just changed. A new flash of the same view restarts it rather than stacking.
class FlashAnimator final : public QObject {
    Q_OBJECT

public:
    explicit FlashAnimator(QObject* parent = nullptr) : QObject(parent) {}

    void flash(QWidget* view);

private:
    QHash<QWidget*, QPointer<QVariantAnimation>> flashes_;
};
