#pragma once

#include <QPointer>
#include <QStringList>
#include <optional>
#include <vector>

#include "ui/ViewController.h"
#include "media/AudioChannel.h"
#include "media/MediaPlayer.h"
#include "media/SubtitleProtocol.h"
#include "player/settings/MediaSettingViewControllerDelegate.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/WeakDelegate.h"

// The popover of the media settings button: subtitle safe area, subtitle and audio tracks of
// the engine, speed, play mode and loading a subtitle file. Track picks go to the engine; the
// rest is stored at once and handed to the delegate.
class MediaSettingViewController : public ViewController,
                                   public TableViewDataSource,
                                   public TableViewDelegate {
    Q_OBJECT

public:
    enum class CellType : int {
        subtitleSafeArea,
        subtitleTrack,
        audioTrack,
        playerSpeed,
        playerMode,
        loadSubtitle,
    };

    // The engine is held weakly: once it is gone the track lists are empty and picks do nothing.
    explicit MediaSettingViewController(MediaPlayer* player, QWidget* parent = nullptr);
    ~MediaSettingViewController() override;

    MediaPlayer* player() const { return player_; }
    MediaSettingViewControllerDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(MediaSettingViewControllerDelegate* delegate) { delegate_.reset(delegate); }

    const std::vector<CellType>& dataSource();
    ScrollView* scrollView();
    TableView* tableView();

    static double heightOfRow(CellType type);

    // The engine's tracks as the rows list them, and the title of the current one. A subtitle file
    // chosen explicitly is listed under its own name when libVLC lists it under another.
    std::vector<SubtitleRef> subtitleTracks() const;
    std::optional<QString> currentSubtitleName() const;
    std::vector<AudioChannel> audioTracks() const;
    std::optional<QString> currentAudioName() const;

    // Double-click action of the table.
    void onClickTableView();

    // TableViewDataSource, TableViewDelegate.
    int numberOfRowsInTableView(TableView* tableView) override;
    QWidget* tableViewViewForRow(TableView* tableView, int row) override;
    double tableViewHeightOfRow(TableView* tableView, int row) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void reloadTable();

    std::optional<std::vector<CellType>> dataSource_;
    QPointer<ScrollView> scrollView_;
    QPointer<TableView> tableView_;
    QPointer<MediaPlayer> player_;
    WeakDelegate<MediaSettingViewControllerDelegate> delegate_;
};
