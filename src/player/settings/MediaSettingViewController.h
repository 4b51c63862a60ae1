#pragma once

#include <QPointer>
#include <QString>
#include <optional>
#include <vector>

#include "media/AudioChannel.h"
#include "media/MediaPlayer.h"
#include "media/SubtitleProtocol.h"
#include "player/settings/MediaSettingViewControllerDelegate.h"
#include "ui/SettingTableViewController.h"
#include "ui/WeakDelegate.h"

class Preferences;

// The popover of the media settings button: subtitle safe area, subtitle and audio tracks of
// the engine, speed, play mode and loading a subtitle file. Track picks go to the engine; the
// rest is stored at once and handed to the delegate.
class MediaSettingViewController : public SettingTableViewController {
    Q_OBJECT

public:
    // One case per row, in table order.
    enum class CellType : int {
        subtitleSafeArea,
        subtitleTrack,
        audioTrack,
        playerSpeed,
        playerMode,
        loadSubtitle,
    };

    // The engine is held weakly: once it is gone the track lists are empty and picks do nothing.
    MediaSettingViewController(Preferences& preferences, MediaPlayer* player, QWidget* parent = nullptr);
    ~MediaSettingViewController() override;

    MediaPlayer* player() const { return player_; }
    MediaSettingViewControllerDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(MediaSettingViewControllerDelegate* delegate) { delegate_.reset(delegate); }

    // The rows' types, in table order.
    const std::vector<CellType>& dataSource();

    // libVLC's id of "no track" (subtitles or sound off).
    static constexpr int kTrackOff = -1;
    // The name of that entry in both lists: the subtitle list's first entry, which switches
    // subtitles off, and libVLC's own first audio entry.
    static QString noTrackTitle();

    // The engine's tracks as the rows list them (for subtitles: after "无", without libVLC's own
    // "off" entry), and the title of the current one (none while subtitles are off). A subtitle
    // file chosen explicitly is listed under its own name when libVLC lists it under another.
    std::vector<SubtitleRef> subtitleTracks() const;
    std::optional<QString> currentSubtitleName() const;
    std::vector<AudioChannel> audioTracks() const;
    std::optional<QString> currentAudioName() const;

    // Runs the selected row's action, as a click on it does.
    void onClickTableView();

protected:
    std::vector<SettingRow> makeRows() override;

private:
    SettingRow::Choices subtitleChoices();
    SettingRow::Choices audioChoices();
    static AudioChannel named(AudioChannel channel);

    Preferences& preferences_;
    std::vector<CellType> dataSource_;
    QPointer<MediaPlayer> player_;
    WeakDelegate<MediaSettingViewControllerDelegate> delegate_;
};
