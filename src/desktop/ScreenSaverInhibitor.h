#pragma once

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QObject>
#include <optional>

// Keeps the desktop's screensaver away while a video plays, through the session bus's
// org.freedesktop.ScreenSaver service: Inhibit when playing starts, UnInhibit with the cookie
// it gave when playing stops. Without such a service (or any bus) the calls fail quietly and
// nothing else happens. Calls never wait on the GUI thread, except the last release at quit.
class ScreenSaverInhibitor : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kService = "org.freedesktop.ScreenSaver";
    static constexpr const char* kPath = "/org/freedesktop/ScreenSaver";

    explicit ScreenSaverInhibitor(QDBusConnection connection, QObject* parent = nullptr);
    ~ScreenSaverInhibitor() override;

    // Whether the screensaver should be kept away (the player is playing).
    void setActive(bool active);
    bool isActive() const { return wanted_; }
    // The cookie of the inhibit now held, if any.
    std::optional<quint32> cookie() const { return cookie_; }
    // An Inhibit call is out, its answer not yet in.
    bool isWaiting() const { return pending_; }
    // Releases the inhibit and waits (briefly) until the service has it, for the end of the run;
    // from then on the player's wishes are ignored, so nothing inhibits again while it quits.
    void releaseNow();

signals:
    // The inhibit now held or released (tests wait on it).
    void inhibitedChanged(bool inhibited);
    // The answer to an Inhibit call came in (or the call failed).
    void answered();

private:
    void sync();
    QDBusMessage call(const QString& method) const;

    QDBusConnection connection_;
    bool wanted_ = false;
    bool pending_ = false;
    bool released_ = false;
    std::optional<quint32> cookie_;
    // The last UnInhibit sent without waiting: releaseNow() sees it through before the run ends.
    std::optional<QDBusPendingCall> givingBack_;
};
