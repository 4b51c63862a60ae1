/*
 * Builds the media rows and ties them to two targets, the preferences for stored values and the
 * engine for tracks. The track rows get functions rather than lists: each call reads the engine's
 * tracks, gives their names with the title of the current one, and returns a handler that holds
 * its own copy of the tracks. Because the current entry is given by title, the list and the
 * current track must be named alike. The player is held weakly, and the handlers check it before
 * use.
 */
#include "player/settings/MediaSettingViewController.h"

#include <algorithm>

#include "media/MediaPlayer.h"
#include "media/Subtitle.h"
#include "storage/Preferences.h"

MediaSettingViewController::MediaSettingViewController(Preferences& preferences, MediaPlayer* player,
                                                       QWidget* parent)
    : SettingTableViewController(QSize(400, 340), parent), preferences_(preferences), player_(player) {}

MediaSettingViewController::~MediaSettingViewController() = default;

std::vector<SettingRow> MediaSettingViewController::makeRows() {
    using Delegate = MediaSettingViewControllerDelegate;
    std::vector<SettingRow> rows;
    // Fills both lists together, so that dataSource_[i] is the type of rows[i]. dataSource_ is
    // only appended to, so this holds for one run of makeRows().
    const auto add = [&](CellType type, SettingRow row) {
        dataSource_.push_back(type);
        rows.push_back(std::move(row));
    };
    // Captures the preferences and not this, and reads the current mode when it is called. A pick
    // outside the mode list stores nothing and returns false.
    const auto playerModes = [&preferences = preferences_] {
        QStringList titles;
        for (PlayerMode mode : allPlayerModes()) titles.append(::title(mode));
        return SettingRow::Choices{titles, ::title(preferences.playerMode()), [&preferences](int index) {
                                       const auto& modes = allPlayerModes();
                                       if (index < 0 || index >= static_cast<int>(modes.size())) return false;
                                       preferences.setPlayerMode(modes[static_cast<std::size_t>(index)]);
                                       return true;
                                   }};
    };

    add(CellType::subtitleSafeArea, SettingRow::toggle(tr("防挡字幕"), preferences_.subtitleSafeArea));
    add(CellType::subtitleTrack, SettingRow::choice(tr("字幕轨道"), [this] { return subtitleChoices(); }));
    add(CellType::audioTrack, SettingRow::choice(tr("音频轨道"), [this] { return audioChoices(); }));
    add(CellType::playerSpeed,
        // The preference's own range, the one the store enforces.
        SettingRow::slider(tr("播放速度"), Preferences::range(KeyName::playerSpeed)->minimum,
                           Preferences::range(KeyName::playerSpeed)->maximum, preferences_.playerSpeed));
    add(CellType::playerMode, SettingRow::choice(tr("播放模式"), playerModes));
    add(CellType::loadSubtitle,
        SettingRow::command(tr("加载本地字幕..."),
                            SettingRow::tell(this, &Delegate::mediaSettingDidSelectLoadSubtitle)));
    return rows;
}

const std::vector<MediaSettingViewController::CellType>& MediaSettingViewController::dataSource() {
    // Asked for first because makeRows() is what fills dataSource_.
    rows();
    return dataSource_;
}

void MediaSettingViewController::onClickTableView() {
    runSelectedRowAction();
}

// A pick keeps the list its row was built with, whatever the engine lists by then. "无" comes
// first, whatever the engine lists: it switches the subtitles off.
SettingRow::Choices MediaSettingViewController::subtitleChoices() {
    const std::vector<SubtitleRef> tracks = subtitleTracks();
    QStringList names{noTrackTitle()};
    for (const SubtitleRef& track : tracks) names.append(track->name());
    const std::optional<QString> current = currentSubtitleName();
    QPointer<MediaPlayer> player = player_;
    return {names, current.value_or(noTrackTitle()), [player, tracks](int index) {
                // The names hold one entry more than tracks, so an index equal to the size is
                // still valid: with two tracks the indexes run from 0 to 2, and 2 means tracks[1].
                if (!player || index < 0 || index > static_cast<int>(tracks.size())) return true;
                if (index == 0) {
                    // Forgetting the chosen file first: it would otherwise still count as shown.
                    player->setCurrentSubTitleFile(nullptr);
                    player->setCurrentSubtitleTrack(kTrackOff);
                    return true;
                }
                const SubtitleRef& track = tracks[static_cast<std::size_t>(index - 1)];
                // Loading the file shown now again would add it to playback a second time.
                if (track != player->currentSubTitleFile()) player->setCurrentSubTitleFile(track);
                return true;
            }};
}

QString MediaSettingViewController::noTrackTitle() {
    return tr("无");
}

SettingRow::Choices MediaSettingViewController::audioChoices() {
    const std::vector<AudioChannel> tracks = audioTracks();
    QStringList names;
    for (const AudioChannel& track : tracks) names.append(track.name);
    QPointer<MediaPlayer> player = player_;
    // Nothing is added in front of the engine's tracks here, so the index is used unshifted; "no
    // sound" is an entry of the engine's own.
    return {names, currentAudioName(), [player, tracks](int index) {
                if (player && index >= 0 && index < static_cast<int>(tracks.size())) {
                    player->setCurrentAudioChannel(tracks[static_cast<std::size_t>(index)]);
                }
                return true;
            }};
}

std::vector<SubtitleRef> MediaSettingViewController::subtitleTracks() const {
    std::vector<SubtitleRef> tracks;
    if (!player_) return tracks;
    const int count = player_->subtitleTrackCount();
    for (int i = 0; i < count; ++i) {
        // An index for which the engine gives no track is skipped, so the result can be shorter
        // than the count.
        std::optional<Subtitle> track = player_->subtitle(i);
        // libVLC's own "off" entry: the list's "无" stands for it.
        if (track && track->index() != kTrackOff) tracks.push_back(std::make_shared<Subtitle>(*track));
    }
    // libVLC lists a subtitle file added to playback under a name of its own ("Track 2"); the
    // file chosen explicitly is listed under its own name so that the row can show it selected.
    if (SubtitleRef current = player_->currentSubTitleFile()) {
        // Compared by name: a chosen "a.srt" that the engine lists as "Track 2" is not found and
        // goes to the end of the list, while one listed as "a.srt" is not added twice.
        const bool listed = std::any_of(tracks.begin(), tracks.end(), [&](const SubtitleRef& track) {
            return track->name() == current->name();
        });
        // The same object is added, not a copy: subtitleChoices() compares pointers to tell that
        // the file picked is the one already loaded.
        if (!listed) tracks.push_back(current);
    }
    return tracks;
}

std::optional<QString> MediaSettingViewController::currentSubtitleName() const {
    if (!player_) return std::nullopt;
    const SubtitleRef current = player_->currentSubtitle();
    if (!current) return std::nullopt;
    // Only a Subtitle has a track index to compare; a current subtitle of another type cannot be
    // the off entry and goes by its own name.
    if (const auto* track = dynamic_cast<const Subtitle*>(current.get());
        track && track->index() == kTrackOff) {
        return std::nullopt;
    }
    return current->name();
}

std::vector<AudioChannel> MediaSettingViewController::audioTracks() const {
    std::vector<AudioChannel> tracks;
    if (!player_) return tracks;
    const int count = player_->audioTrackCount();
    for (int i = 0; i < count; ++i) {
        // Passed through named() here and in currentAudioName(), so that the title of the current
        // channel matches its entry in the list.
        if (std::optional<AudioChannel> channel = player_->audioChannel(i)) tracks.push_back(named(*channel));
    }
    return tracks;
}

std::optional<QString> MediaSettingViewController::currentAudioName() const {
    if (!player_) return std::nullopt;
    if (std::optional<AudioChannel> current = player_->currentAudioChannel()) return named(*current).name;
    return std::nullopt;
}

// Changes the name of its own copy only; the index stays -1, so picking the entry still means
// sound off to the engine.
AudioChannel MediaSettingViewController::named(AudioChannel channel) {
    // libVLC's own name for "no sound" is not in the user's language.
    if (channel.index == kTrackOff) channel.name = noTrackTitle();
    return channel;
}
