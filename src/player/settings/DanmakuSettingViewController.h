#pragma once

#include <QString>
#include <utility>
#include <vector>

#include "player/settings/DanmakuSettingViewControllerDelegate.h"
#include "ui/SettingTableViewController.h"
#include "ui/WeakDelegate.h"

class Preferences;

// The popover of the danmaku settings button: how danmaku look and behave. Every change is
// stored at once and then handed to the delegate; nothing is kept besides the rows.
class DanmakuSettingViewController : public SettingTableViewController {
    Q_OBJECT

public:
    // One case per row, in table order.
    enum class CellType : int {
        danmakuFontSize,
        danmakuSpeed,
        danmakuAlpha,
        danmakuProportion,
        danmakuDensity,
        showDanmaku,
        danmakuOffsetTime,
        searchDanmaku,
        loadDanmaku,
        danmakuSources,
        rematchDanmaku,
        danmakuShowScroll,
        danmakuShowTop,
        danmakuShowBottom,
        danmakuShowColored,
        danmakuMergeDuplicates,
        danmakuAvoidSubtitles,
        blockList,
        danmakuDensityCurve,
    };

    // Range of the offset stepper, in seconds.
    static constexpr int kMinOffsetTime = -500;
    static constexpr int kMaxOffsetTime = 500;

    explicit DanmakuSettingViewController(Preferences& preferences, QWidget* parent = nullptr);
    ~DanmakuSettingViewController() override;

    DanmakuSettingViewControllerDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(DanmakuSettingViewControllerDelegate* delegate) { delegate_.reset(delegate); }

    // The rows' types, in table order.
    const std::vector<CellType>& dataSource();

    // The ratio as a fraction of the screen, "1/4屏".
    static QString fractionText(double ratio);
    // p/q close to ratio within tolerance (continued fractions).
    static std::pair<long long, long long> fraction(double ratio, double tolerance = 1e-6);
    // The display-area labels for a model value (25…100).
    static QString proportionText(double value, double maxValue);
    // "70%" for a density of 7.
    static QString densityText(double value);
    // "-3s".
    static QString offsetText(qint64 seconds);

    // Runs the selected row's action, as a click on it does.
    void doubleClickTableView();
    // Closes this panel and opens the "屏蔽设置" panel over the player in its place; the block
    // list's changes reach the delegate as filter changes.
    void showBlockList();

protected:
    std::vector<SettingRow> makeRows() override;

private:
    Preferences& preferences_;
    std::vector<CellType> dataSource_;
    WeakDelegate<DanmakuSettingViewControllerDelegate> delegate_;
};
