#include "settings/GlobalSettingViewController.h"

#include <QLineEdit>

#include "settings/SubtitleOrderViewController.h"
#include "settings/TextFieldAlert.h"
#include "storage/Preferences.h"

namespace {

// The refused text before the reason: "“99999”超出范围（0 至 36500）".
QString quoted(const QString& text) {
    return QStringLiteral("“") + text + QStringLiteral("”");
}

}  // namespace

GlobalSettingViewController::GlobalSettingViewController(Preferences& preferences, QWidget* parent)
    : SettingTableViewController(QSize(500, 600), parent), preferences_(preferences) {
    // Set before presenting: the window takes its title from here.
    setTitle(tr("设置"));
}

GlobalSettingViewController::~GlobalSettingViewController() {
    // An editor still open goes with the presenter's base, after this panel's table: it must not
    // reach back into the table then.
    if (subtitleOrderEditor_) subtitleOrderEditor_->didClockCallBack = nullptr;
}

std::vector<SettingRow> GlobalSettingViewController::makeRows() {
    std::vector<SettingRow> rows;
    const auto add = [&](CellType type, SettingRow row) {
        dataSource_.push_back(type);
        rows.push_back(std::move(row));
    };
    add(CellType::fastMatch,
        SettingRow::detailToggle(tr("快速匹配弹幕"), tr("关闭则手动关联"), preferences_.fastMatch));
    add(CellType::autoLoadCustomDanmaku,
        SettingRow::detailToggle(tr("自动加载本地弹幕"), tr("自动加载本地弹幕"),
                                 preferences_.autoLoadCustomDanmaku));
    add(CellType::danmakuWaitBeforePlay,
        SettingRow::detailToggle(tr("弹幕加载完成后再播放"), tr("关闭则先播放，弹幕随后加入"),
                                 preferences_.danmakuWaitBeforePlay));
    add(CellType::danmakuCacheDay,
        SettingRow::detailCommand(
            tr("弹幕缓存时间"), [this] { return cacheDayText(preferences_.danmakuCacheDay.get()); },
            [this] { showCacheDayDialog(); }));
    add(CellType::subtitleLoadOrder,
        SettingRow::detailCommand(
            tr("字幕加载顺序"), [this] { return subtitleOrderText(preferences_.subtitleLoadOrder()); },
            [this] { showSubtitleOrderEditor(); }));
    add(CellType::host,
        SettingRow::detailCommand(
            tr("请求域名"), [this] { return preferences_.host.get(); }, [this] { showHostDialog(); }));
    return rows;
}

const std::vector<GlobalSettingViewController::CellType>& GlobalSettingViewController::dataSource() {
    rows();
    return dataSource_;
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
    // Any number below one has always meant no caching.
    return std::max<qint64>(days, 0);
}

void GlobalSettingViewController::doubleClickTableView() {
    runSelectedRowAction();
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
    alert->textField()->setText(QString::number(std::max<qint64>(preferences_.danmakuCacheDay.get(), 0)));
    alert->textField()->setPlaceholderText(tr("0则不缓存"));
    alert->setValidator([](const QString& typed) -> std::optional<QString> {
        // What is no number at all changes nothing, as before; a number must be in range.
        const std::optional<qint64> days = parseCacheDays(typed);
        const std::optional<QString> problem =
            days ? Preferences::problem(KeyName::danmakuCacheDay, *days) : std::nullopt;
        return problem ? std::optional(quoted(typed) + *problem) : std::nullopt;
    });
    const std::optional<QString> text = runAlert(alert);
    if (!text) return;
    const std::optional<qint64> days = parseCacheDays(*text);
    if (!days) return;
    preferences_.danmakuCacheDay.set(*days);
    tableView()->reloadData();
}

void GlobalSettingViewController::showHostDialog() {
    auto* alert = new TextFieldAlert(tr("请求域名"), QString(), QSize(250, 25), this);
    alert->textField()->setText(preferences_.host.get());
    alert->textField()->setPlaceholderText(tr("例：") + Preferences::kDefaultHost);
    // Empty restores the default; anything else must be an address the player can ask.
    alert->setValidator([](const QString& typed) -> std::optional<QString> {
        if (typed.isEmpty()) return std::nullopt;
        const std::optional<QString> problem = Preferences::hostProblem(typed);
        return problem ? std::optional(quoted(typed) + *problem) : std::nullopt;
    });
    const std::optional<QString> text = runAlert(alert);
    if (!text) return;
    preferences_.host.set(text->isEmpty() ? Preferences::kDefaultHost : *text);
    tableView()->reloadData();
}

void GlobalSettingViewController::showSubtitleOrderEditor() {
    auto* editor = new SubtitleOrderViewController(preferences_);
    QPointer<GlobalSettingViewController> self(this);
    editor->didClockCallBack = [self] {
        if (self) self->tableView()->reloadData();
    };
    subtitleOrderEditor_ = editor;
    presentAsModalWindow(editor);
}
