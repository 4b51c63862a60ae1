#pragma once

#include <QObject>
#include <QPointer>

class MissingDanmakuIndicator;
class PlaybackSession;

// The bar's note of the danmaku an item plays without: it follows the session's loader, and
// its button retries or, while the service address is still the placeholder of a fresh
// install, asks for the address to be set. Back from the preferences (the window active
// again), an address set there is tried at once.
class MissingDanmakuPresenter final : public QObject {
    Q_OBJECT

public:
    MissingDanmakuPresenter(PlaybackSession* session, MissingDanmakuIndicator* indicator, QObject* parent);

    // The window became active.
    void windowActivated();

signals:
    // The user asked to set the service address.
    void serviceSettingRequested();

private:
    void update();
    bool addressIsSet() const;

    QPointer<PlaybackSession> session_;
    QPointer<MissingDanmakuIndicator> indicator_;
};
