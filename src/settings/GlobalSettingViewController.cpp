#include "settings/GlobalSettingViewController.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "settings/SubtitleOrderViewController.h"
#include "settings/TextFieldAlert.h"
#include "storage/Preferences.h"
#include "ui/ScrollView.h"
#include "ui/SwitchDetailTableViewCell.h"
#include "ui/TableView.h"
#include "ui/TitleDetailTableViewCell.h"

namespace {

Preferences& prefs() {
    return Preferences::shared();
}

}  // namespace

GlobalSettingViewController::GlobalSettingViewController(QWidget* parent) : ViewController(parent) {
    // Set before presenting: the window takes its title from here.
    setTitle(tr("设置"));
}

GlobalSettingViewController::~GlobalSettingViewController() = default;

const std::vector<GlobalSettingViewController::CellType>& GlobalSettingViewController::dataSource() {
    if (!dataSource_) {
        dataSource_ =
            std::vector<CellType>{CellType::fastMatch, CellType::autoLoadCustomDanmaku,
                                  CellType::danmakuCacheDay, CellType::subtitleLoadOrder, CellType::host};
    }
    return *dataSource_;
}

TableView* GlobalSettingViewController::tableView() {
    scrollView();
    return tableView_;
}

ScrollView* GlobalSettingViewController::scrollView() {
    if (!scrollView_) {
        auto* table = new TableView;
        table->setDataSource(this);
        table->setDelegate(this);
        table->registerNibCell<SwitchDetailTableViewCell>();
        table->registerNibCell<TitleDetailTableViewCell>();
        QPointer<GlobalSettingViewController> self(this);
        table->setDoubleAction([self](TableView*) {
            if (self) self->doubleClickTableView();
        });
        tableView_ = table;
        scrollView_ = new ScrollView(table, this);
    }
    return scrollView_;
}

void GlobalSettingViewController::loadView() {
    setPreferredContentSize(QSize(500, 600));
}

void GlobalSettingViewController::viewDidLoad() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrollView());
    tableView()->reloadData();
}

void GlobalSettingViewController::viewWillAppear() {
    tableView()->reloadData();
}

QString GlobalSettingViewController::cacheDayText(qint64 days) {
    if (days < 1) return tr("不缓存");
    // A count, so that the translation can say "1 day" but "7 days".
    return tr("%n天", nullptr, static_cast<int>(days));
}

QString GlobalSettingViewController::subtitleOrderText(const std::optional<QStringList>& order) {
    QString text;
    if (order) {
        for (const QString& keyword : *order) {
            if (!text.isEmpty()) text += QLatin1Char(',');
            text += keyword;
        }
    }
    return text.isEmpty() ? tr("未指定") : text;
}

std::optional<qint64> GlobalSettingViewController::parseCacheDays(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    bool ok = false;
    const qint64 days = text.toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return days;
}

int GlobalSettingViewController::numberOfRowsInTableView(TableView*) {
    return static_cast<int>(dataSource().size());
}

double GlobalSettingViewController::tableViewHeightOfRow(TableView*, int) {
    return kRowHeight;
}

QWidget* GlobalSettingViewController::tableViewViewForRow(TableView* tableView, int row) {
    const auto& rows = dataSource();
    if (row < 0 || row >= static_cast<int>(rows.size())) return nullptr;
    const CellType type = rows[static_cast<std::size_t>(row)];
    Preferences& preferences = prefs();

    switch (type) {
        case CellType::fastMatch:
        case CellType::autoLoadCustomDanmaku: {
            auto* cell = tableView->dequeueReusableCell<SwitchDetailTableViewCell>();
            const bool fast = type == CellType::fastMatch;
            cell->titleLabel()->setText(fast ? tr("快速匹配弹幕") : tr("自动加载本地弹幕"));
            cell->subtitleLabel()->setText(fast ? tr("关闭则手动关联") : tr("自动加载本地弹幕"));
            cell->aSwitch()->setOn(fast ? preferences.fastMatch.get()
                                        : preferences.autoLoadCustomDanmaku.get());
            cell->setOnTouchSliderCallBack([fast](SwitchDetailTableViewCell* cell) {
                const bool on = cell->aSwitch()->isOn();
                if (fast)
                    prefs().fastMatch.set(on);
                else
                    prefs().autoLoadCustomDanmaku.set(on);
            });
            return cell;
        }
        case CellType::danmakuCacheDay: {
            auto* cell = tableView->dequeueReusableCell<TitleDetailTableViewCell>();
            cell->titleLabel()->setText(tr("弹幕缓存时间"));
            cell->subtitleLabel()->setText(cacheDayText(preferences.danmakuCacheDay.get()));
            return cell;
        }
        case CellType::subtitleLoadOrder: {
            auto* cell = tableView->dequeueReusableCell<TitleDetailTableViewCell>();
            cell->titleLabel()->setText(tr("字幕加载顺序"));
            cell->subtitleLabel()->setText(subtitleOrderText(preferences.subtitleLoadOrder()));
            return cell;
        }
        case CellType::host: {
            auto* cell = tableView->dequeueReusableCell<TitleDetailTableViewCell>();
            cell->titleLabel()->setText(tr("请求域名"));
            cell->subtitleLabel()->setText(preferences.host.get());
            return cell;
        }
    }
    return nullptr;
}

void GlobalSettingViewController::doubleClickTableView() {
    const int row = tableView()->selectedRow();
    const auto& rows = dataSource();
    if (row < 0 || row >= static_cast<int>(rows.size())) return;
    switch (rows[static_cast<std::size_t>(row)]) {
        case CellType::danmakuCacheDay:
            showCacheDayDialog();
            break;
        case CellType::subtitleLoadOrder:
            showSubtitleOrderEditor();
            break;
        case CellType::host:
            showHostDialog();
            break;
        case CellType::fastMatch:
        case CellType::autoLoadCustomDanmaku:
            break;
    }
}

std::optional<QString> GlobalSettingViewController::runAlert(TextFieldAlert* alert) {
    // The alert is a child of this panel: should the panel go while the alert waits, the alert
    // goes with it and the answer is dropped.
    QPointer<TextFieldAlert> guard(alert);
    QPointer<GlobalSettingViewController> self(this);
    emit alertWillRun(alert);
    std::optional<QString> text = guard ? guard->runModal() : std::nullopt;
    if (guard) delete guard.data();
    if (!self) return std::nullopt;
    return text;
}

void GlobalSettingViewController::showCacheDayDialog() {
    auto* alert = new TextFieldAlert(tr("弹幕缓存时间"), QString(), QSize(150, 25), this);
    alert->textField()->setText(QString::number(std::max<qint64>(prefs().danmakuCacheDay.get(), 0)));
    alert->textField()->setPlaceholderText(tr("0则不缓存"));
    const std::optional<QString> text = runAlert(alert);
    if (!text) return;
    const std::optional<qint64> days = parseCacheDays(*text);
    if (!days) return;
    prefs().danmakuCacheDay.set(*days);
    tableView()->reloadData();
}

void GlobalSettingViewController::showHostDialog() {
    auto* alert = new TextFieldAlert(tr("请求域名"), QString(), QSize(250, 25), this);
    alert->textField()->setText(prefs().host.get());
    alert->textField()->setPlaceholderText(tr("例：") + Preferences::kDefaultHost);
    const std::optional<QString> text = runAlert(alert);
    if (!text) return;
    prefs().host.set(text->isEmpty() ? Preferences::kDefaultHost : *text);
    tableView()->reloadData();
}

void GlobalSettingViewController::showSubtitleOrderEditor() {
    auto* editor = new SubtitleOrderViewController;
    QPointer<GlobalSettingViewController> self(this);
    editor->didClockCallBack = [self] {
        if (self && self->tableView_) self->tableView_->reloadData();
    };
    subtitleOrderEditor_ = editor;
    presentAsModalWindow(editor);
}
