#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

class MprisModel;

// Puts a model on a bus as a media player: the object /org/mpris/MediaPlayer2 with the root
// and player interfaces, the well-known name, and PropertiesChanged for every change the
// model announces. A second player of the same user takes a name of its own (with its
// process id), as media-player clients expect.
class MprisService : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kServiceName = "org.mpris.MediaPlayer2.tovalu";
    static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";

    MprisService(MprisModel* model, QDBusConnection connection, QObject* parent = nullptr);
    ~MprisService() override;

    // Registers the object and a name; false, with the reason in errorText(), when there is no
    // bus or it refuses both.
    bool start();
    QString serviceName() const { return serviceName_; }
    QString errorText() const { return errorText_; }

private:
    void sendPropertiesChanged(const QString& interface, const QVariantMap& changed);

    MprisModel* model_;
    QDBusConnection connection_;
    QObject* host_;
    QString serviceName_;
    QString errorText_;
};
