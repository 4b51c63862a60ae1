#pragma once

#include <QPointer>
#include <optional>

#include "ui/BaseView.h"

class QVariantAnimation;
class QTimer;
class TextField;

// A heads-up overlay: a dark rounded box centred over a view, with an optional indicator above
// its text. It never takes pointer events, follows the view's size, and deletes itself once
// hidden. Hold it in a QPointer: it may be gone by the time you look again.
class HudView : public BaseView {
    Q_OBJECT
public:
    enum class Kind { message, error, progress, loading };

    HudView(QWidget* view, const QString& text, Kind kind = Kind::message);
    ~HudView() override;

    Kind kind() const { return kind_; }
    QString text() const;
    void setText(const QString& text);

    // Hides after `seconds` (0 or less: at once), fading out when animated, then deletes itself.
    // A later call replaces an earlier pending one. Until then the overlay stays usable.
    void hideAfter(double seconds, bool animated = true);
    void dismiss(bool animated = true) { hideAfter(0, animated); }
    bool isHiding() const { return hiding_; }

    // How long a message (or an error) stays before it goes away by itself: longer for longer
    // texts. Tests may replace it with a fixed time.
    static double displayDuration(Kind kind, const QString& text);
    static void setDisplayDurationOverride(std::optional<double> seconds);

    static constexpr int kFadeDuration = 200;  // ms

signals:
    // Emitted once, when the overlay has finished hiding (just before it deletes itself).
    void didHide();

protected:
    // Space above the text for an indicator; none by default.
    virtual QSize indicatorSize() const;
    virtual void paintIndicator(QPainter& painter, const QRectF& area);

    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Recomputes the box for the current text and centres it over the view.
    void relayout();

private:
    void beginHiding();
    void finishHiding();

    Kind kind_;
    TextField* label_;
    QPointer<QWidget> view_;
    QTimer* hideTimer_;
    QVariantAnimation* fade_ = nullptr;
    bool hiding_ = false;
    bool fadeOnHide_ = true;
    bool finished_ = false;
};
