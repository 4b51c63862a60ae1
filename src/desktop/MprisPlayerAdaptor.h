/*
 * Declares the player interface for Qt's D-Bus export: the class info names the interface, and the
 * properties, public slots and signal become its members. The C++ spelling is therefore what
 * clients see, and renaming a capitalised member changes the bus interface.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QVariantMap>

class MprisModel;

// The player media-player interface on the bus; every answer and call is the model's.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(double MinimumRate READ minimumRate)
    Q_PROPERTY(double MaximumRate READ maximumRate)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanControl READ canControl)

public:
    // The host becomes the parent, so it owns the adaptor and must be the object registered on the
    // bus.
    MprisPlayerAdaptor(QObject* host, MprisModel* model);

    QString playbackStatus() const;
    QVariantMap metadata() const;
    // Computed at each read and never announced through PropertiesChanged.
    qlonglong position() const;
    double volume() const;
    void setVolume(double volume);
    double rate() const;
    void setRate(double rate);
    double minimumRate() const;
    double maximumRate() const;
    bool canPlay() const;
    bool canPause() const;
    bool canSeek() const;
    bool canGoNext() const;
    // Constant, and in step with the false that the model lists in playerProperties(); change both
    // together.
    bool canGoPrevious() const { return false; }
    bool canControl() const { return true; }

public slots:
    void PlayPause();
    void Play();
    void Pause();
    void Stop();
    void Next();
    // There is no earlier item to go back to: nothing happens.
    void Previous() {}
    void Seek(qlonglong Offset);
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position);
    void OpenUri(const QString& Uri);

signals:
    void Seeked(qlonglong Position);

private:
    // Not owned, and used without a null check, so it must outlive the adaptor.
    MprisModel* model_;
};
