#pragma once

#include <QVariant>
#include <functional>
#include <map>
#include <optional>

#include "ui/BaseView.h"

// The thin seek bar of the bottom bar: a translucent track with the playback position drawn as
// a coloured fill. It follows the pointer and reports each event, with the progress under the
// pointer, to the one callback registered for that kind of event. It knows nothing of playback.
class PlayerSlider : public BaseView {
    Q_OBJECT
public:
    enum class Events { mouseExited, mouseEntered, mouseMoved, mouseUp, mouseDown, mouseDragged };
    enum class EventParameter { atProgress };
    using EventParameters = std::map<EventParameter, QVariant>;
    using EventCallBack =
        std::function<void(PlayerSlider* slider, const std::optional<EventParameters>& parameters)>;

    explicit PlayerSlider(QWidget* parent = nullptr);

    // Stores the one callback of an event kind, replacing an earlier one (empty removes it).
    void setEventCallBack(Events event, EventCallBack callBack);

    // Position of the fill: 0 empty, 1 full; not limited here. Lay out again after a change.
    double progress() const { return progress_; }
    void setProgress(double progress) { progress_ = progress; }
    // True from the first drag event until the button-up event has been reported.
    bool isTracking() const { return isTracking_; }
    // When on, a drag reports mouseDragged, otherwise mouseMoved.
    bool isContinue() const { return isContinue_; }
    void setIsContinue(bool value) { isContinue_ = value; }

    std::optional<QColor> trackFillColor() const { return trackFillColor_; }
    void setTrackFillColor(const std::optional<QColor>& color);
    double progressHeight() const { return progressHeight_; }
    void setProgressHeight(double height);

    // The fill view.
    BaseView* slider() const { return slider_; }
    // Places the fill for the current progress, height and size.
    void layoutSubviews();

    // The progress of a position in the slider's coordinates: x / width, 0 when negative or
    // not a number, not limited above.
    double progressAt(const QPointF& position) const;
    // Where the pointer was at the last reported event, in the slider's coordinates.
    QPointF lastEventPosition() const { return lastEventPosition_; }

    static QColor defaultTrackFillColor() { return QColor(20, 180, 9); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void report(Events event, const QPointF& position);
    void call(Events event, double progress);

    std::map<Events, EventCallBack> eventMap_;
    BaseView* slider_;
    bool isTracking_ = false;
    double progress_ = 0;
    bool isContinue_ = false;
    std::optional<QColor> trackFillColor_ = defaultTrackFillColor();
    double progressHeight_ = 5;
    QPointF lastEventPosition_;
};
