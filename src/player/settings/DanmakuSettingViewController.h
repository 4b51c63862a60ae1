#pragma once

#include <QPointer>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "ui/ViewController.h"
#include "player/settings/DanmakuSettingViewControllerDelegate.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/WeakDelegate.h"

// The popover of the danmaku settings button: how danmaku look and behave. Every change is
// stored at once and then handed to the delegate; nothing is kept besides the rows.
class DanmakuSettingViewController : public ViewController,
                                     public TableViewDataSource,
                                     public TableViewDelegate {
    Q_OBJECT

public:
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
    };

    // Range of the offset stepper, in seconds.
    static constexpr int kMinOffsetTime = -500;
    static constexpr int kMaxOffsetTime = 500;

    explicit DanmakuSettingViewController(QWidget* parent = nullptr);
    ~DanmakuSettingViewController() override;

    DanmakuSettingViewControllerDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(DanmakuSettingViewControllerDelegate* delegate) { delegate_.reset(delegate); }

    const std::vector<CellType>& dataSource();
    ScrollView* scrollView();
    TableView* tableView();

    static double heightOfRow(CellType type);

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

    // Double-click action of the table.
    void doubleClickTableView();

    // TableViewDataSource, TableViewDelegate.
    int numberOfRowsInTableView(TableView* tableView) override;
    QWidget* tableViewViewForRow(TableView* tableView, int row) override;
    double tableViewHeightOfRow(TableView* tableView, int row) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    QWidget* sliderCell(TableView* tableView, CellType type);

    std::optional<std::vector<CellType>> dataSource_;
    QPointer<ScrollView> scrollView_;
    QPointer<TableView> tableView_;
    WeakDelegate<DanmakuSettingViewControllerDelegate> delegate_;
};
