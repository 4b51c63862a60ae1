#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <functional>

// One danmaku item for the renderer: its text and look, and the time (on the engine's
// clock, seconds) at which it appears. Items are shared between the engine and whoever
// made them; a change of font or speed made while the item is on screen is picked up by
// the engine at its next frame.
class BaseDanmaku {
public:
    // How the glyphs are set off from the picture.
    enum class EffectStyle : int {
        none = 0,
        stroke = 1,  // a thin outline in a contrasting dark (or, for dark text, light) colour
        shadow = 2,  // a soft shadow down and to the right
    };

    virtual ~BaseDanmaku();
    BaseDanmaku(const BaseDanmaku&) = delete;
    BaseDanmaku& operator=(const BaseDanmaku&) = delete;

    const QString& text() const { return text_; }
    const QColor& textColor() const { return textColor_; }
    int effectStyle() const { return effectStyle_; }

    const QFont& font() const { return font_; }
    void setFont(const QFont& font);

    // Seconds on the engine's clock (see DanmakuEngine::time) at which the item appears.
    double time() const { return time_; }
    void setTime(double time);

protected:
    BaseDanmaku(QString text, QColor textColor, QFont font, int effectStyle);
    void markChanged();

private:
    friend class DanmakuEngine;

    QString text_;
    QColor textColor_;
    QFont font_;
    int effectStyle_;
    double time_ = 0;
    // Counts every change of look or motion, so the engine knows when to redraw.
    quint64 version_ = 0;
    // Set by the engine that shows the item.
    std::function<void()> changedCallBack_;
};
