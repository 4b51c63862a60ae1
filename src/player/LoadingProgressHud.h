#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class EpisodeLoader;
class HudProgressView;
class QWidget;

// The progress HUD over the player screen while an item loads: reading and matching the file,
// or downloading a chosen episode's comments, and then how many danmaku came. It follows the
// loader's signals and goes away when the step ends.
//
// The video plays while its danmaku load, so the HUD stands in the top-left corner of the
// screen, never over the picture's centre.
class LoadingProgressHud final : public QObject {
    Q_OBJECT

public:
    // isPlaying tells whether the item already plays (then nothing is "about to start").
    LoadingProgressHud(QWidget* host, EpisodeLoader* loader, std::function<bool()> isPlaying);

    // A file is being read and matched.
    void showMatching();
    // A chosen episode's comments are being downloaded.
    void showEpisode();
    // A short message about the danmaku loaded, in the same corner.
    void showMessage(const QString& text);

    // The height of the bar over the top of the screen, which the corner keeps below.
    void setTopInset(std::function<int()> inset) { topInset_ = std::move(inset); }

    // Where the HUDs stand, for tests.
    QWidget* corner() const { return corner_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void replace(HudProgressView* hud);
    void placeCorner();

    QPointer<QWidget> host_;
    QPointer<QWidget> corner_;
    QPointer<HudProgressView> hud_;
    std::function<bool()> isPlaying_;
    std::function<int()> topInset_;
    bool forEpisode_ = false;
};
