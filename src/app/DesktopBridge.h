#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

class MprisModel;
class MprisService;
class PlaybackSession;
class ScreenSaverInhibitor;

// Ties playback to the session bus: the media-player interface follows the playback session
// and carries its calls into it, and the screensaver stays away while a video plays. The
// only place that knows both sides; the bus side knows nothing of the player.
//
// Without a usable bus the player runs as before: start() says why in one line and the rest
// stays idle.
class DesktopBridge : public QObject {
    Q_OBJECT

public:
    DesktopBridge(PlaybackSession* session, QDBusConnection connection, QObject* parent = nullptr);
    ~DesktopBridge() override;

    // Registers on the bus; false (one line on standard error) when there is no bus to use.
    bool start();
    // The end of the run: the screensaver is given back at once.
    void release();

    MprisModel* model() const { return model_; }
    MprisService* service() const { return service_; }
    ScreenSaverInhibitor* inhibitor() const { return inhibitor_; }

signals:
    // The bus asked for the window or for files (the application carries these out).
    void raiseRequested();
    void openRequested(const QList<QUrl>& files);
    void quitRequested();

private:
    void connectPlayer();
    void connectRequests();
    void updateCanGoNext();

    QPointer<PlaybackSession> session_;
    MprisModel* model_;
    MprisService* service_;
    ScreenSaverInhibitor* inhibitor_;
};
