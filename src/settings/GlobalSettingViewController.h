#pragma once

#include <QPointer>
#include <QStringList>
#include <optional>
#include <vector>

#include "settings/SubtitleOrderViewController.h"
#include "ui/SettingTableViewController.h"

class Preferences;

class TextFieldAlert;

// The application-wide settings window "设置": fast matching, local danmaku, waiting for the
// danmaku before playing, the danmaku cache lifetime, the subtitle keyword order and the service
// address. Switches are stored at once; the other rows open a dialog or the subtitle order
// editor on a click. Nothing is
// applied to a playing file: whoever reads a preference next sees the new value.
class GlobalSettingViewController : public SettingTableViewController {
    Q_OBJECT

public:
    // One case per row, in table order.
    enum class CellType : int {
        fastMatch,
        autoLoadCustomDanmaku,
        danmakuWaitBeforePlay,
        danmakuCacheDay,
        subtitleLoadOrder,
        host,
    };

    explicit GlobalSettingViewController(Preferences& preferences, QWidget* parent = nullptr);
    ~GlobalSettingViewController() override;

    // The rows' types, in table order.
    const std::vector<CellType>& dataSource();

    // Detail texts of the rows.
    static QString cacheDayText(qint64 days);
    static QString subtitleOrderText(const std::optional<QStringList>& order);
    // The days typed into the cache-days dialog; none when the text is not a whole number.
    static std::optional<qint64> parseCacheDays(const QString& text);

    // Runs the selected row's action, as a click on it does.
    void doubleClickTableView();
    // The dialogs and the editor behind the rows.
    void showCacheDayDialog();
    void showHostDialog();
    void showSubtitleOrderEditor();
    // The editor opened last, while it is open.
    SubtitleOrderViewController* subtitleOrderEditor() const { return subtitleOrderEditor_; }

signals:
    // A dialog of the panel is about to run (tests answer it from here).
    void alertWillRun(TextFieldAlert* alert);

protected:
    std::vector<SettingRow> makeRows() override;
    void viewWillAppear() override;

private:
    // Runs the alert (this panel owns it until it is answered); the text on "确定".
    std::optional<QString> runAlert(TextFieldAlert* alert);

    Preferences& preferences_;
    std::vector<CellType> dataSource_;
    QPointer<SubtitleOrderViewController> subtitleOrderEditor_;
};
