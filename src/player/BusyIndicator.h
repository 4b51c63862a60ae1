#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class HudLoadingView;
class QWidget;

// A busy indicator over a view for work that may or may not take long: it shows only once the
// work has gone on for a moment, so that a quick step does not flash it.
class BusyIndicator final : public QObject {
    Q_OBJECT

public:
    // How long the work goes on before the indicator shows, milliseconds.
    static constexpr int kDelay = 300;

    BusyIndicator(QWidget* host, QString text);

    void setBusy(bool busy);

private:
    void show();

    QPointer<QWidget> host_;
    QString text_;
    bool busy_ = false;
    QTimer delay_;
    QPointer<HudLoadingView> indicator_;
};
