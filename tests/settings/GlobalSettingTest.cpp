#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <memory>

#include "settings/AlertAnswer.h"
#include "settings/GlobalSettingViewController.h"
#include "settings/SubtitleOrderViewController.h"
#include "storage/Preferences.h"
#include "ui/SwitchDetailTableViewCell.h"
#include "ui/TableTestSupport.h"
#include "ui/TableView.h"
#include "ui/TitleDetailTableViewCell.h"

using namespace settingstest;
using namespace tabletest;
using CellType = GlobalSettingViewController::CellType;

namespace {

struct Panel {
    Panel() {
        panel = std::make_unique<GlobalSettingViewController>(Preferences::shared());
        panel->view();
        panel->show();
    }
    TableView* table() { return panel->tableView(); }
    QString detail(CellType type) {
        if (auto* cell = table()->viewAtRow<TitleDetailTableViewCell>(int(type)))
            return cell->subtitleLabel()->text();
        if (auto* cell = table()->viewAtRow<SwitchDetailTableViewCell>(int(type)))
            return cell->subtitleLabel()->text();
        return {};
    }
    QString title(CellType type) {
        if (auto* cell = table()->viewAtRow<TitleDetailTableViewCell>(int(type)))
            return cell->titleLabel()->text();
        if (auto* cell = table()->viewAtRow<SwitchDetailTableViewCell>(int(type)))
            return cell->titleLabel()->text();
        return {};
    }
    // Clicks a row and answers the dialog it opens; the dialog's initial text.
    QString enter(CellType type, std::optional<QString> text, QString* placeholder = nullptr) {
        QString initial;
        auto connection = QObject::connect(panel.get(), &GlobalSettingViewController::alertWillRun,
                                           [&](TextFieldAlert* alert) {
                                               initial = alert->textField()->text();
                                               if (placeholder)
                                                   *placeholder = alert->textField()->placeholderText();
                                               answer(alert, text);
                                           });
        clickRow(table(), int(type));
        QObject::disconnect(connection);
        return initial;
    }

    // Double-clicks a row, types `text` and presses "确定"; what the alert says under the field
    // (then cancelled), or nothing when it took the text.
    QString refusal(CellType type, const QString& text) {
        QString said;
        auto connection = QObject::connect(panel.get(), &GlobalSettingViewController::alertWillRun,
                                           [&](TextFieldAlert* alert) {
                                               QPointer<TextFieldAlert> guard(alert);
                                               QTimer::singleShot(0, alert, [guard, text, &said] {
                                                   if (!guard) return;
                                                   guard->textField()->setText(text);
                                                   guard->okButton()->click();
                                                   if (!guard || !guard->isVisible()) return;
                                                   said = guard->errorLabel()->text();
                                                   guard->cancelButton()->click();
                                               });
                                           });
        doubleClickRow(table(), int(type));
        QObject::disconnect(connection);
        return said;
    }

    std::unique_ptr<GlobalSettingViewController> panel;
};

}  // namespace

TEST(GlobalSettingPanel, FreshPreferencesShowTheDefaults) {
    Panel p;
    EXPECT_EQ(p.panel->title(), "设置");
    EXPECT_EQ(p.panel->size(), QSize(500, 600));
    ASSERT_EQ(p.table()->numberOfRows(), 6);
    for (int row = 0; row < 6; ++row) EXPECT_EQ(p.table()->rowHeight(row), 70) << row;

    EXPECT_EQ(p.title(CellType::fastMatch), "快速匹配弹幕");
    EXPECT_EQ(p.detail(CellType::fastMatch), "关闭则手动关联");
    EXPECT_EQ(p.title(CellType::autoLoadCustomDanmaku), "自动加载本地弹幕");
    EXPECT_EQ(p.detail(CellType::autoLoadCustomDanmaku), "自动加载本地弹幕");
    EXPECT_EQ(p.title(CellType::danmakuWaitBeforePlay), "弹幕加载完成后再播放");
    EXPECT_EQ(p.detail(CellType::danmakuWaitBeforePlay), "关闭则先播放，弹幕随后加入");
    EXPECT_EQ(p.title(CellType::danmakuCacheDay), "弹幕缓存时间");
    EXPECT_EQ(p.detail(CellType::danmakuCacheDay), "7天");
    EXPECT_EQ(p.title(CellType::subtitleLoadOrder), "字幕加载顺序");
    EXPECT_EQ(p.detail(CellType::subtitleLoadOrder), "未指定");
    EXPECT_EQ(p.title(CellType::host), "请求域名");
    EXPECT_EQ(p.detail(CellType::host), Preferences::kDefaultHost);

    EXPECT_TRUE(p.table()->viewAtRow<SwitchDetailTableViewCell>(int(CellType::fastMatch))->aSwitch()->isOn());
    EXPECT_TRUE(p.table()
                    ->viewAtRow<SwitchDetailTableViewCell>(int(CellType::autoLoadCustomDanmaku))
                    ->aSwitch()
                    ->isOn());
    // The picture comes first unless the user asks to wait for the danmaku.
    EXPECT_FALSE(p.table()
                     ->viewAtRow<SwitchDetailTableViewCell>(int(CellType::danmakuWaitBeforePlay))
                     ->aSwitch()
                     ->isOn());
}

TEST(GlobalSettingPanel, ShowsTheStoredValues) {
    Preferences& prefs = Preferences::shared();
    prefs.fastMatch.set(false);
    prefs.danmakuCacheDay.set(0);
    prefs.setSubtitleLoadOrder(QStringList{"简", "繁", "chs"});
    prefs.host.set("http://127.0.0.1:8080");
    Panel p;
    EXPECT_FALSE(
        p.table()->viewAtRow<SwitchDetailTableViewCell>(int(CellType::fastMatch))->aSwitch()->isOn());
    EXPECT_EQ(p.detail(CellType::danmakuCacheDay), "不缓存");
    EXPECT_EQ(p.detail(CellType::subtitleLoadOrder), "简,繁,chs");
    EXPECT_EQ(p.detail(CellType::host), "http://127.0.0.1:8080");
}

TEST(GlobalSettingPanel, SwitchesAreStoredAtOnce) {
    Panel p;
    p.table()->viewAtRow<SwitchDetailTableViewCell>(int(CellType::fastMatch))->aSwitch()->click();
    EXPECT_FALSE(Preferences::shared().fastMatch.get());
    p.table()->viewAtRow<SwitchDetailTableViewCell>(int(CellType::autoLoadCustomDanmaku))->aSwitch()->click();
    EXPECT_FALSE(Preferences::shared().autoLoadCustomDanmaku.get());
    p.table()->viewAtRow<SwitchDetailTableViewCell>(int(CellType::danmakuWaitBeforePlay))->aSwitch()->click();
    EXPECT_TRUE(Preferences::shared().danmakuWaitBeforePlay.get());
    // Clicks on the switch rows open nothing.
    bool opened = false;
    QObject::connect(p.panel.get(), &GlobalSettingViewController::alertWillRun, [&](TextFieldAlert* alert) {
        opened = true;
        answer(alert, std::nullopt);
    });
    clickRow(p.table(), int(CellType::fastMatch));
    EXPECT_FALSE(opened);
}

TEST(GlobalSettingTexts, SummaryTexts) {
    EXPECT_EQ(GlobalSettingViewController::cacheDayText(7), "7天");
    EXPECT_EQ(GlobalSettingViewController::cacheDayText(1), "1天");
    EXPECT_EQ(GlobalSettingViewController::cacheDayText(0), "不缓存");
    EXPECT_EQ(GlobalSettingViewController::cacheDayText(-5), "不缓存");
    EXPECT_EQ(GlobalSettingViewController::subtitleOrderText(std::nullopt), "未指定");
    EXPECT_EQ(GlobalSettingViewController::subtitleOrderText(QStringList{}), "未指定");
    EXPECT_EQ(GlobalSettingViewController::subtitleOrderText(QStringList{"", ""}), "未指定");
    EXPECT_EQ(GlobalSettingViewController::subtitleOrderText(QStringList{"", "chs"}), "chs");
    EXPECT_EQ(GlobalSettingViewController::subtitleOrderText(QStringList{"简", "繁", "chs"}), "简,繁,chs");
}

TEST(GlobalSettingTexts, CacheDayInput) {
    const struct {
        const char* text;
        std::optional<qint64> days;
    } cases[] = {
        {"7", 7},
        {"0", 0},
        {"-5", 0},  // no caching, as 0 says, inside the preference's range
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"3.5", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GlobalSettingViewController::parseCacheDays(QString::fromUtf8(c.text)), c.days) << c.text;
    }
}

TEST(GlobalSettingPanel, CacheDayDialog) {
    Panel p;
    Preferences& prefs = Preferences::shared();
    QString placeholder;
    EXPECT_EQ(p.enter(CellType::danmakuCacheDay, QStringLiteral("0"), &placeholder), "7");
    EXPECT_EQ(placeholder, "0则不缓存");
    EXPECT_EQ(prefs.danmakuCacheDay.get(), 0);
    EXPECT_EQ(p.detail(CellType::danmakuCacheDay), "不缓存");

    EXPECT_EQ(p.enter(CellType::danmakuCacheDay, QStringLiteral("-5")), "0");
    EXPECT_EQ(prefs.danmakuCacheDay.get(), 0);
    EXPECT_EQ(p.detail(CellType::danmakuCacheDay), "不缓存");
    EXPECT_EQ(p.enter(CellType::danmakuCacheDay, QStringLiteral("12")), "0");
    EXPECT_EQ(prefs.danmakuCacheDay.get(), 12);
    EXPECT_EQ(p.detail(CellType::danmakuCacheDay), "12天");

    for (const char* bad : {"abc", ""}) {
        p.enter(CellType::danmakuCacheDay, QString::fromUtf8(bad));
        EXPECT_EQ(prefs.danmakuCacheDay.get(), 12) << bad;
        EXPECT_EQ(p.detail(CellType::danmakuCacheDay), "12天") << bad;
    }
    p.enter(CellType::danmakuCacheDay, std::nullopt);  // 取消
    EXPECT_EQ(prefs.danmakuCacheDay.get(), 12);
    // Beyond the preference's range: refused under the field, naming the range.
    EXPECT_EQ(p.refusal(CellType::danmakuCacheDay, "99999"), "“99999”超出范围（0 至 36500）");
    EXPECT_EQ(prefs.danmakuCacheDay.get(), 12);
}

TEST(GlobalSettingPanel, HostDialog) {
    Panel p;
    Preferences& prefs = Preferences::shared();
    QString placeholder;
    EXPECT_EQ(p.enter(CellType::host, QStringLiteral("http://127.0.0.1:9000"), &placeholder),
              Preferences::kDefaultHost);
    EXPECT_EQ(placeholder, "例：" + Preferences::kDefaultHost);
    EXPECT_EQ(prefs.host.get(), "http://127.0.0.1:9000");
    EXPECT_EQ(p.detail(CellType::host), "http://127.0.0.1:9000");

    p.enter(CellType::host, std::nullopt);
    EXPECT_EQ(prefs.host.get(), "http://127.0.0.1:9000");

    EXPECT_EQ(p.enter(CellType::host, QString()), "http://127.0.0.1:9000");
    EXPECT_EQ(prefs.host.get(), Preferences::kDefaultHost);
    EXPECT_EQ(p.detail(CellType::host), Preferences::kDefaultHost);

    // Any text was taken, and the player then said only 'Protocol "" is unknown'.
    for (const char* bad : {"file:///etc/passwd", "http://[::1", "api.tovalu.example", "https://"}) {
        EXPECT_FALSE(p.refusal(CellType::host, QString::fromUtf8(bad)).isEmpty()) << bad;
        EXPECT_EQ(prefs.host.get(), Preferences::kDefaultHost) << bad;
    }
}

TEST(GlobalSettingPanel, ClosingTheSubtitleOrderEditorRefreshesTheSummaryOnce) {
    Panel p;
    clickRow(p.table(), int(CellType::subtitleLoadOrder));
    QPointer<SubtitleOrderViewController> editor = p.panel->subtitleOrderEditor();
    ASSERT_FALSE(editor.isNull());
    ASSERT_EQ(p.panel->presentedViewControllers(), QList<ViewController*>{editor.data()});
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->isWindow());
    EXPECT_EQ(editor->windowModality(), Qt::WindowModal);
    EXPECT_EQ(editor->windowTitle(), "字幕加载顺序");

    editor->addKeyword(QStringLiteral("chs"));
    editor->addKeyword(QStringLiteral("cht"));
    // The summary waits for the editor to close.
    EXPECT_EQ(p.detail(CellType::subtitleLoadOrder), "未指定");

    editor->close();
    ASSERT_TRUE(waitUntil([&] { return editor.isNull(); }));
    EXPECT_EQ(p.detail(CellType::subtitleLoadOrder), "cht,chs");
    EXPECT_TRUE(p.panel->presentedViewControllers().isEmpty());

    Preferences::shared().setSubtitleLoadOrder(QStringList{});
    QCoreApplication::processEvents();
    EXPECT_EQ(p.detail(CellType::subtitleLoadOrder), "cht,chs");  // no further refresh
}

TEST(GlobalSettingPanel, ClosingThePanelWithTheEditorOpenKeepsTheEditorsChanges) {
    auto panel = std::make_unique<GlobalSettingViewController>(Preferences::shared());
    panel->view();
    panel->show();
    clickRow(panel->tableView(), int(CellType::subtitleLoadOrder));
    QPointer<SubtitleOrderViewController> editor = panel->subtitleOrderEditor();
    ASSERT_FALSE(editor.isNull());
    editor->addKeyword(QStringLiteral("chs"));
    // The editor goes with its presenter, after the panel's table.
    panel.reset();
    EXPECT_TRUE(editor.isNull());
    EXPECT_EQ(Preferences::shared().subtitleLoadOrder(), QStringList{"chs"});
}
