#pragma once

#include <QObject>

class MediaPlayer;
class PlayingDanmaku;
class Preferences;

// The controls of the playing item: play, pause, seek, volume and speed, for the video and
// its danmaku together. The volume and the speed are kept in the preferences across items and
// restarts; the speed applies when the preferences say it changed, whoever stored it.
//
// Everything runs on the GUI thread.
class Transport final : public QObject {
    Q_OBJECT

public:
    Transport(MediaPlayer* player, PlayingDanmaku* danmaku, Preferences& preferences,
              QObject* parent = nullptr);

    // libVLC's time in seconds (0 when it has none), the media length in seconds, and the
    // position 0…1.
    double position() const;
    double length() const;
    double progress() const;
    // The volume kept across restarts (0…100), whatever libVLC reports before it has an audio
    // output.
    int volume() const { return volume_; }
    double rate() const;

    void play();
    void pause();
    // At the end, again from the beginning.
    void togglePlay();
    // To a progress 0…1; the danmaku follow.
    void seek(double progress);
    // By seconds (negative: back).
    void jump(double seconds);
    // Clamps, stores and tells libVLC.
    void setVolume(int volume);
    // A step from the keys, the wheel or a menu (announced by volumeStepped).
    void changeVolume(double delta);
    // Silence, or back to the volume before it (full volume when it was silent already).
    void toggleMute();
    // Stores; the stored rate applies to the video and the danmaku.
    void setRate(double rate);
    // By delta within the speeds the preferences allow; 0 back to the normal speed.
    void stepRate(double delta);
    // The kept volume and speed for an item that starts.
    void applyKept();
    // The kept volume for an audio output that may only now exist.
    void applyKeptVolume();

signals:
    void positionChanged(double seconds);
    // Playback was moved to the position, in seconds.
    void positionJumped(double seconds);
    void volumeChanged(int volume);
    // A volume step was taken (to volume, changed or not).
    void volumeStepped(int volume);
    void rateChanged(double rate);

private:
    void applyRate();

    MediaPlayer* player_;
    PlayingDanmaku* danmaku_;
    Preferences& preferences_;
    int volume_;
    // The volume a mute took away.
    int unmutedVolume_ = 0;
};
