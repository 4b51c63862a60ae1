#pragma once

#include <QObject>
#include <QPointer>

class EpisodeLoader;
class HudProgressView;
class QWidget;

// The progress HUD over the player screen while an item loads: reading and matching the file,
// or downloading a chosen episode's comments. It follows the loader's signals and goes away
// when the step ends.
class LoadingProgressHud final : public QObject {
    Q_OBJECT

public:
    LoadingProgressHud(QWidget* host, EpisodeLoader* loader);

    // A file is being read and matched.
    void showMatching();
    // A chosen episode's comments are being downloaded.
    void showEpisode();

private:
    void replace(HudProgressView* hud);

    QPointer<QWidget> host_;
    QPointer<HudProgressView> hud_;
    bool forEpisode_ = false;
};
