#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>

class QWidget;

// The player's keys, the mouse wheel and pointer movement over the player screen, turned into
// the screen's commands. It keeps no player state beyond the wheel's unfinished notch: the
// commands stay the owner's, and the mapping can be checked without a player.
//
// Installed as an application event filter (install()), it sees keys pressed anywhere inside
// the screen, whichever child has the focus, and wheel turns that no child took for itself
// (those over the picture, not over a slider).
class PlayerKeyHandler : public QObject {
    Q_OBJECT

public:
    static constexpr int kShortJumpValue = 5;         // seconds, left and right arrows
    static constexpr double kVolumeAddingValue = 20;  // volume step, up and down arrows
    // The angle of one wheel notch, in Qt's eighths of a degree.
    static constexpr int kWheelNotch = 120;

    struct Commands {
        std::function<void()> toggleFullScreen;
        std::function<void()> togglePlay;
        std::function<void(double seconds)> jump;
        std::function<void(double delta)> changeVolume;
        std::function<void()> pointerMoved;
    };

    PlayerKeyHandler(QWidget* screen, Commands commands);
    ~PlayerKeyHandler() override;

    // Starts watching the application's events for the screen.
    void install();

    // Carries out a player's key; false for any other key.
    bool handleKey(int key);
    // A wheel turn (Qt's angle delta; inverted for "natural" scrolling): each whole notch away
    // from the user is one volume step up, towards the user one down. Fine-grained wheels and
    // touchpads add up until a notch is full. False when the turn is not vertical.
    bool handleWheel(QPoint angleDelta, bool inverted);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> screen_;
    Commands commands_;
    int wheelRemainder_ = 0;
};
