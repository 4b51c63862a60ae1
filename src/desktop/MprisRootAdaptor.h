/*
 * Declares the root interface for Qt's D-Bus export, where property and slot names are the names
 * clients use.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QStringList>

class MprisModel;

// The root media-player interface on the bus; every answer and call is the model's.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)

public:
    // The host becomes the parent and owner; it must be the object registered on the bus.
    MprisRootAdaptor(QObject* host, MprisModel* model);

    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    // False tells clients not to look for the separate track list interface.
    bool hasTrackList() const { return false; }
    QString identity() const;
    QString desktopEntry() const;
    QStringList supportedUriSchemes() const;
    QStringList supportedMimeTypes() const;

public slots:
    void Raise();
    void Quit();

private:
    // Not owned; it must stay alive as long as Raise or Quit can arrive.
    MprisModel* model_;
};
