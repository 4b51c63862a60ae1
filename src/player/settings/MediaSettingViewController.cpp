#include "player/settings/MediaSettingViewController.h"

#include <QVBoxLayout>
#include <algorithm>

#include "media/MediaPlayer.h"
#include "media/Subtitle.h"
#include "storage/Preferences.h"
#include "ui/ScrollView.h"
#include "ui/SheetTableViewCell.h"
#include "ui/SliderTableViewCell.h"
#include "ui/SwitchTableViewCell.h"
#include "ui/TableView.h"
#include "ui/TitleTableViewCell.h"

namespace {

QString titleOf(MediaSettingViewController::CellType type) {
    using CellType = MediaSettingViewController::CellType;
    switch (type) {
        case CellType::subtitleSafeArea:
            return MediaSettingViewController::tr("防挡字幕");
        case CellType::subtitleTrack:
            return MediaSettingViewController::tr("字幕轨道");
        case CellType::audioTrack:
            return MediaSettingViewController::tr("音频轨道");
        case CellType::playerSpeed:
            return MediaSettingViewController::tr("播放速度");
        case CellType::playerMode:
            return MediaSettingViewController::tr("播放模式");
        case CellType::loadSubtitle:
            return MediaSettingViewController::tr("加载本地字幕...");
    }
    return {};
}

Preferences& prefs() {
    return Preferences::shared();
}

constexpr float kMinSpeed = 0.5F;
constexpr float kMaxSpeed = 3.0F;

}  // namespace

MediaSettingViewController::MediaSettingViewController(MediaPlayer* player, QWidget* parent)
    : ViewController(parent), player_(player) {}

MediaSettingViewController::~MediaSettingViewController() = default;

const std::vector<MediaSettingViewController::CellType>& MediaSettingViewController::dataSource() {
    if (!dataSource_) {
        dataSource_ = std::vector<CellType>{CellType::subtitleSafeArea, CellType::subtitleTrack,
                                            CellType::audioTrack,       CellType::playerSpeed,
                                            CellType::playerMode,       CellType::loadSubtitle};
    }
    return *dataSource_;
}

TableView* MediaSettingViewController::tableView() {
    scrollView();
    return tableView_;
}

ScrollView* MediaSettingViewController::scrollView() {
    if (!scrollView_) {
        auto* table = new TableView;
        table->setDataSource(this);
        table->setDelegate(this);
        table->registerNibCell<SwitchTableViewCell>();
        table->registerNibCell<SliderTableViewCell>();
        table->registerNibCell<SheetTableViewCell>();
        table->registerNibCell<TitleTableViewCell>();
        QPointer<MediaSettingViewController> self(this);
        table->setDoubleAction([self](TableView*) {
            if (self) self->onClickTableView();
        });
        tableView_ = table;
        scrollView_ = new ScrollView(table, this);
    }
    return scrollView_;
}

void MediaSettingViewController::loadView() {
    setPreferredContentSize(QSize(400, 340));
}

void MediaSettingViewController::viewDidLoad() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrollView());
    reloadTable();
}

void MediaSettingViewController::reloadTable() {
    tableView()->reloadData();
}

double MediaSettingViewController::heightOfRow(CellType type) {
    return type == CellType::playerSpeed ? 80 : 40;
}

std::vector<SubtitleRef> MediaSettingViewController::subtitleTracks() const {
    std::vector<SubtitleRef> tracks;
    if (!player_) return tracks;
    const int count = player_->subtitleTrackCount();
    for (int i = 0; i < count; ++i) {
        if (std::optional<Subtitle> track = player_->subtitle(i)) {
            tracks.push_back(std::make_shared<Subtitle>(*track));
        }
    }
    // libVLC lists a subtitle file added to playback under a name of its own ("Track 2"); the
    // file chosen explicitly is listed under its own name so that the row can show it selected.
    if (SubtitleRef current = player_->currentSubTitleFile()) {
        const bool listed = std::any_of(tracks.begin(), tracks.end(), [&](const SubtitleRef& track) {
            return track->name() == current->name();
        });
        if (!listed) tracks.push_back(current);
    }
    return tracks;
}

std::optional<QString> MediaSettingViewController::currentSubtitleName() const {
    if (!player_) return std::nullopt;
    if (SubtitleRef current = player_->currentSubtitle()) return current->name();
    return std::nullopt;
}

std::vector<AudioChannel> MediaSettingViewController::audioTracks() const {
    std::vector<AudioChannel> tracks;
    if (!player_) return tracks;
    const int count = player_->audioTrackCount();
    for (int i = 0; i < count; ++i) {
        if (std::optional<AudioChannel> channel = player_->audioChannel(i)) tracks.push_back(*channel);
    }
    return tracks;
}

std::optional<QString> MediaSettingViewController::currentAudioName() const {
    if (!player_) return std::nullopt;
    if (std::optional<AudioChannel> current = player_->currentAudioChannel()) return current->name;
    return std::nullopt;
}

int MediaSettingViewController::numberOfRowsInTableView(TableView*) {
    return static_cast<int>(dataSource().size());
}

double MediaSettingViewController::tableViewHeightOfRow(TableView*, int row) {
    const auto& rows = dataSource();
    if (row < 0 || row >= static_cast<int>(rows.size())) return 0;
    return heightOfRow(rows[static_cast<std::size_t>(row)]);
}

QWidget* MediaSettingViewController::tableViewViewForRow(TableView* tableView, int row) {
    const auto& rows = dataSource();
    if (row < 0 || row >= static_cast<int>(rows.size())) return nullptr;
    const CellType type = rows[static_cast<std::size_t>(row)];
    QPointer<MediaSettingViewController> self(this);

    switch (type) {
        case CellType::subtitleSafeArea: {
            auto* cell = tableView->dequeueReusableCell<SwitchTableViewCell>();
            cell->aSwitch()->setText(titleOf(type));
            cell->aSwitch()->setChecked(prefs().subtitleSafeArea.get());
            cell->setOnTouchSliderCallBack([self](SwitchTableViewCell* cell) {
                if (!self) return;
                const bool on = cell->aSwitch()->isChecked();
                prefs().subtitleSafeArea.set(on);
                if (auto* delegate = self->delegate()) delegate->mediaSettingDidChangeSubtitleSafeArea(on);
            });
            return cell;
        }
        case CellType::subtitleTrack: {
            auto* cell = tableView->dequeueReusableCell<SheetTableViewCell>();
            cell->titleLabel()->setText(titleOf(type));
            const std::vector<SubtitleRef> tracks = subtitleTracks();
            QStringList names;
            for (const SubtitleRef& track : tracks) names.append(track->name());
            cell->setItems(names, currentSubtitleName());
            cell->setOnClickButtonCallBack([self, tracks](int index) {
                if (!self) return;
                if (self->player_ && index >= 0 && index < static_cast<int>(tracks.size())) {
                    const SubtitleRef& track = tracks[static_cast<std::size_t>(index)];
                    // Loading the file shown now again would add it to playback a second time.
                    if (track != self->player_->currentSubTitleFile())
                        self->player_->setCurrentSubTitleFile(track);
                }
                self->reloadTable();
            });
            return cell;
        }
        case CellType::audioTrack: {
            auto* cell = tableView->dequeueReusableCell<SheetTableViewCell>();
            cell->titleLabel()->setText(titleOf(type));
            const std::vector<AudioChannel> tracks = audioTracks();
            QStringList names;
            for (const AudioChannel& track : tracks) names.append(track.name);
            cell->setItems(names, currentAudioName());
            cell->setOnClickButtonCallBack([self, tracks](int index) {
                if (!self) return;
                if (self->player_ && index >= 0 && index < static_cast<int>(tracks.size())) {
                    self->player_->setCurrentAudioChannel(tracks[static_cast<std::size_t>(index)]);
                }
                self->reloadTable();
            });
            return cell;
        }
        case CellType::playerSpeed: {
            auto* cell = tableView->dequeueReusableCell<SliderTableViewCell>();
            cell->titleLabel()->setText(titleOf(type));
            cell->setModel(std::make_shared<SliderTableViewCell::Model>(
                kMaxSpeed, kMinSpeed, static_cast<float>(prefs().playerSpeed.get())));
            cell->setOnChangeSliderCallBack([self](SliderTableViewCell* cell) {
                if (!self || !cell->model()) return;
                const double value = cell->valueSlider()->doubleValue();
                prefs().playerSpeed.set(value);
                auto model = cell->model();
                model->currentValue = static_cast<float>(value);
                cell->setModel(model);
                if (auto* delegate = self->delegate()) delegate->mediaSettingDidChangePlayerSpeed(value);
            });
            return cell;
        }
        case CellType::playerMode: {
            auto* cell = tableView->dequeueReusableCell<SheetTableViewCell>();
            cell->titleLabel()->setText(titleOf(type));
            QStringList titles;
            for (PlayerMode mode : allPlayerModes()) titles.append(::title(mode));
            cell->setItems(titles, ::title(prefs().playerMode()));
            cell->setOnClickButtonCallBack([self](int index) {
                if (!self) return;
                const auto& modes = allPlayerModes();
                if (index < 0 || index >= static_cast<int>(modes.size())) return;
                prefs().setPlayerMode(modes[static_cast<std::size_t>(index)]);
                self->reloadTable();
                if (auto* delegate = self->delegate()) delegate->mediaSettingDidChangePlayerMode();
            });
            return cell;
        }
        case CellType::loadSubtitle: {
            auto* cell = tableView->dequeueReusableCell<TitleTableViewCell>();
            cell->label()->setText(titleOf(type));
            return cell;
        }
    }
    return nullptr;
}

void MediaSettingViewController::onClickTableView() {
    const int row = tableView()->selectedRow();
    const auto& rows = dataSource();
    if (row < 0 || row >= static_cast<int>(rows.size())) return;
    if (rows[static_cast<std::size_t>(row)] != CellType::loadSubtitle) return;
    if (auto* delegate = this->delegate()) delegate->mediaSettingDidSelectLoadSubtitle();
}
