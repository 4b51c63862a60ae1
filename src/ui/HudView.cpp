/*
 * Builds a box over a view, sizes it to its text and optional indicator, and takes it through a
 * one-way hiding sequence. Construction, setText and a resize of the view go through relayout,
 * which places both the label and the box. hideAfter either arms the timer or goes straight to
 * beginHiding; that runs the fade if wanted, and finishHiding then hides the box, emits didHide
 * and schedules deletion. The flags hiding_ and finished_ keep these two stages from running
 * twice.
 */
#include "ui/HudView.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

#include "ui/Appearance.h"
#include "ui/TextField.h"

namespace {
constexpr int kPadding = 18;
constexpr int kMaxTextWidth = 280;
constexpr int kSpacing = 10;
std::optional<double> durationOverride;
}  // namespace

HudView::HudView(QWidget* view, const QString& text, Kind kind)
    : BaseView(view), kind_(kind), label_(new TextField(this)), view_(view), hideTimer_(new QTimer(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Errors get a red ground so that they read as errors at a glance, over any picture.
    setBgColor(kind == Kind::error ? QColor(180, 40, 30, 240) : QColor(0, 0, 0, 200));
    setCornerRadius(10);
    label_->setTextColor(Qt::white);
    label_->setFont(Appearance::systemFont(15));
    label_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    label_->setLineBreakMode(TextField::LineBreakMode::wordWrap);
    label_->setText(text);
    hideTimer_->setSingleShot(true);
    connect(hideTimer_, &QTimer::timeout, this, [this] { beginHiding(); });
    if (view) view->installEventFilter(this);
    // During this constructor indicatorSize resolves to the base version, so room for a derived
    // class's indicator comes only with a later relayout.
    relayout();
    show();
    raise();
}

HudView::~HudView() = default;

QString HudView::text() const {
    return label_->text();
}

void HudView::setText(const QString& text) {
    label_->setText(text);
    relayout();
}

void HudView::hideAfter(double seconds, bool animated) {
    // Once hiding has begun, further calls are ignored, so dismiss(false) does not cut a running
    // fade short.
    if (hiding_) return;
    fadeOnHide_ = animated;
    if (seconds > 0)
        hideTimer_->start(qMax(1, qRound(seconds * 1000)));
    else
        beginHiding();
}

void HudView::beginHiding() {
    if (hiding_) return;
    hiding_ = true;
    hideTimer_->stop();
    if (!fadeOnHide_) {
        finishHiding();
        return;
    }
    fade_ = new QVariantAnimation(this);
    fade_->setDuration(kFadeDuration);
    fade_->setStartValue(opacity());
    fade_->setEndValue(0.0);
    connect(fade_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setOpacity(v.toDouble()); });
    connect(fade_, &QVariantAnimation::finished, this, [this] { finishHiding(); });
    fade_->start();
}

void HudView::finishHiding() {
    if (finished_) return;
    finished_ = true;
    hide();
    emit didHide();
    // Deferred because this may run inside the finished signal of fade_, which is a child of this
    // object.
    deleteLater();
}

double HudView::displayDuration(Kind kind, const QString& text) {
    if (durationOverride) return *durationOverride;
    const double base = kind == Kind::error ? 2.5 : 1.5;
    // A 20-character message stays 1.0 + 1.6 = 2.6 s; a 5-character error gets 1.4 raised to 2.5,
    // and 100 characters give 9 cut to 6.
    return qBound(base, 1.0 + 0.08 * text.size(), 6.0);
}

void HudView::setDisplayDurationOverride(std::optional<double> seconds) {
    durationOverride = seconds;
}

QSize HudView::indicatorSize() const {
    return {};
}

void HudView::paintIndicator(QPainter&, const QRectF&) {}

void HudView::relayout() {
    const QSize indicator = indicatorSize();
    const QString text = label_->text();
    const QFontMetrics metrics(label_->font());
    const int textWidth = text.isEmpty() ? 0 : qMin(kMaxTextWidth, metrics.horizontalAdvance(text) + 2);
    const int textHeight = text.isEmpty() ? 0 : label_->heightForWidth(textWidth);
    int width = qMax(indicator.width(), textWidth) + 2 * kPadding;
    int height = indicator.height() + textHeight + 2 * kPadding;
    // With a 40×40 indicator and text 20 high the height is 40 + 20 + 36 + 10 = 106; without text
    // it is 76, raised to 96 below.
    if (!indicator.isEmpty() && textHeight > 0) height += kSpacing;
    if (!indicator.isEmpty()) {
        width = qMax(width, 96);
        height = qMax(height, 96);
    }
    label_->setVisible(textHeight > 0);
    const int labelTop = height - kPadding - textHeight;
    label_->setGeometry((width - textWidth) / 2, labelTop, textWidth, textHeight);
    QRect frame(0, 0, width, height);
    if (view_) frame.moveCenter(view_->rect().center());
    setGeometry(frame);
    update();
}

bool HudView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::Resize) relayout();
    return BaseView::eventFilter(watched, event);
}

void HudView::paintEvent(QPaintEvent* event) {
    BaseView::paintEvent(event);
    const QSize indicator = indicatorSize();
    if (indicator.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int textHeight = label_->isVisible() ? label_->height() + kSpacing : 0;
    // Centres indicator and text as one block: at height 106 with text 20 high, top is (106 - 40 -
    // 30) / 2 = 18, the same as kPadding.
    const qreal top = (height() - indicator.height() - textHeight) / 2.0;
    paintIndicator(painter,
                   QRectF((width() - indicator.width()) / 2.0, top, indicator.width(), indicator.height()));
}
