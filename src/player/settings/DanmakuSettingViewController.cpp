/*
 * Builds the rows of the danmaku settings table and the texts that label their values. makeRows
 * binds most rows directly to a preference, while the command rows call the delegate or open the
 * block list. Each row's CellType is recorded alongside it in dataSource_, so an index into one
 * vector is valid for the other. The static text helpers keep no state; proportionText goes
 * through fractionText to fraction, which finds a short p/q for a ratio.
 */
#include "player/settings/DanmakuSettingViewController.h"

#include <cmath>
#include <limits>

#include "settings/BlockListViewController.h"
#include "storage/Preferences.h"

// The preferences are held by reference and must outlive the panel.
DanmakuSettingViewController::DanmakuSettingViewController(Preferences& preferences, QWidget* parent)
    : SettingTableViewController(QSize(400, 600), parent), preferences_(preferences) {}

DanmakuSettingViewController::~DanmakuSettingViewController() = default;

std::vector<SettingRow> DanmakuSettingViewController::makeRows() {
    using Delegate = DanmakuSettingViewControllerDelegate;
    std::vector<SettingRow> rows;
    // Adding a row any other way would break the match between dataSource_ and the rows. Nothing
    // here clears dataSource_, so the match also relies on makeRows running once per panel.
    const auto add = [&](CellType type, SettingRow row) {
        dataSource_.push_back(type);
        rows.push_back(std::move(row));
    };
    // The area is stored as a percentage, so the full value is 100: 25 reads "1/4屏", 75 reads
    // "3/4屏" and 100 reads "满屏".
    const auto proportion = [](double value) { return proportionText(value, 100); };
    const auto offset = [](double value) { return offsetText(static_cast<qint64>(value)); };
    // The sliders span the preferences' own ranges, the ones the store enforces.
    const auto lowest = [](KeyName key) { return Preferences::range(key)->minimum; };
    const auto highest = [](KeyName key) { return Preferences::range(key)->maximum; };

    add(CellType::danmakuFontSize,
        SettingRow::slider(tr("弹幕字体大小"), lowest(KeyName::danmakuFontSize),
                           highest(KeyName::danmakuFontSize), preferences_.danmakuFontSize)
            .keepingWholeNumbers());
    add(CellType::danmakuSpeed, SettingRow::slider(tr("弹幕速度"), lowest(KeyName::danmakuSpeed),
                                                   highest(KeyName::danmakuSpeed), preferences_.danmakuSpeed)
                                    .reportingContinuously());
    add(CellType::danmakuAlpha, SettingRow::slider(tr("弹幕透明度"), lowest(KeyName::danmakuAlpha),
                                                   highest(KeyName::danmakuAlpha), preferences_.danmakuAlpha)
                                    .reportingContinuously());
    // A stored area below a quarter opens at a quarter.
    add(CellType::danmakuProportion,
        SettingRow::slider(tr("显示区域"), lowest(KeyName::danmakuStoreProportion),
                           highest(KeyName::danmakuStoreProportion),
                           SettingRow::Binding(preferences_.danmakuStoreProportion).atLeast(25))
            .snapping(25)
            .keepingWholeNumbers()
            .formattedBy(proportion));
    add(CellType::danmakuDensity,
        SettingRow::slider(tr("弹幕密度"), lowest(KeyName::danmakuDensity), highest(KeyName::danmakuDensity),
                           preferences_.danmakuDensity)
            .snapping(1)
            .formattedBy(densityText));
    add(CellType::showDanmaku, SettingRow::toggle(tr("弹幕开关"), preferences_.isShowDanmaku));
    add(CellType::danmakuOffsetTime, SettingRow::stepper(tr("弹幕偏移时间"), kMinOffsetTime, kMaxOffsetTime,
                                                         preferences_.danmakuOffsetTime, offset)
                                         .keepingWholeNumbers());
    add(CellType::searchDanmaku,
        SettingRow::command(tr("搜索弹幕"),
                            SettingRow::tell(this, &Delegate::danmakuSettingDidSelectSearchDanmaku)));
    add(CellType::loadDanmaku,
        SettingRow::command(tr("加载本地弹幕..."),
                            SettingRow::tell(this, &Delegate::danmakuSettingDidSelectLoadDanmaku)));
    add(CellType::danmakuSources,
        SettingRow::command(tr("弹幕来源..."),
                            SettingRow::tell(this, &Delegate::danmakuSettingDidSelectSources)));
    // Where the danmaku on screen came from, and choosing their episode again.
    add(CellType::rematchDanmaku,
        SettingRow::detailCommand(
            tr("重新匹配弹幕"),
            [this] {
                // The delegate is looked up each time the text is asked for, not when the row is
                // made, so one set later is still found and one that is gone gives an empty text.
                Delegate* delegate = this->delegate();
                return delegate ? delegate->danmakuSettingSourceText() : QString();
            },
            SettingRow::tell(this, &Delegate::danmakuSettingDidSelectSearchDanmaku)));
    // What kinds of danmaku show; each change applies from the next second handed over.
    add(CellType::danmakuShowScroll, SettingRow::toggle(tr("显示滚动弹幕"), preferences_.danmakuShowScroll));
    add(CellType::danmakuShowTop, SettingRow::toggle(tr("显示顶部弹幕"), preferences_.danmakuShowTop));
    add(CellType::danmakuShowBottom, SettingRow::toggle(tr("显示底部弹幕"), preferences_.danmakuShowBottom));
    add(CellType::danmakuShowColored,
        SettingRow::toggle(tr("显示彩色弹幕"), preferences_.danmakuShowColored));
    add(CellType::danmakuMergeDuplicates,
        SettingRow::toggle(tr("合并重复弹幕"), preferences_.danmakuMergeDuplicates));
    // Bottom danmaku and the lowest lanes keep above a subtitle while one is shown.
    add(CellType::danmakuAvoidSubtitles,
        SettingRow::toggle(tr("防挡字幕"), preferences_.danmakuAvoidSubtitles));
    add(CellType::blockList, SettingRow::command(tr("屏蔽设置"), [this] { showBlockList(); }));
    // How lively each part of the episode is, over the slider.
    add(CellType::danmakuDensityCurve,
        SettingRow::toggle(tr("弹幕密度曲线"), preferences_.danmakuDensityCurve));
    return rows;
}

const std::vector<DanmakuSettingViewController::CellType>& DanmakuSettingViewController::dataSource() {
    // Called for its side effect: building the rows is what fills dataSource_.
    rows();
    return dataSource_;
}

void DanmakuSettingViewController::doubleClickTableView() {
    runSelectedRowAction();
}

// The presenter is fetched before this panel is dismissed, and after that only the local pointers
// are used. Without a presenter the panel stays open and presents the list itself.
void DanmakuSettingViewController::showBlockList() {
    auto* panel = new BlockListViewController(preferences_);
    // A popover closes when another window takes the focus, so the list opens from the player.
    ViewController* presenter = presentingViewController();
    if (presenter) {
        presenter->dismissViewController(this);
    } else {
        presenter = this;
    }
    presenter->presentAsModalWindow(panel);
}

// Each step takes the whole part of 1/f as the next term and folds it into h/k, the current
// approximation, with hPrev/kPrev the one before. For 0.75 the terms are 0, 1 and 3, giving 0/1,
// 1/1 and then 3/4. Rounding down at the start keeps f from being negative, so -0.25 works too and
// gives -1/4. A ratio that is not finite gives 0/1.
std::pair<long long, long long> DanmakuSettingViewController::fraction(double ratio, double tolerance) {
    if (!std::isfinite(ratio)) return {0, 1};
    const double a0 = std::floor(ratio);
    double f = ratio - a0;
    // Whole numbers end here, which also keeps 1.0 / f below from dividing by zero.
    if (f <= tolerance) return {static_cast<long long>(a0), 1};
    long long hPrev = 1;
    long long h = static_cast<long long>(a0);
    long long kPrev = 0;
    long long k = 1;
    // A ratio that keeps the expansion going (an irrational one) stops where the terms would
    // overflow; the values shown here end after a few steps.
    for (int step = 0; step < 64; ++step) {
        const double inverse = 1.0 / f;
        const double a = std::floor(inverse);
        // Checked before the cast, since converting a double too large for the integer type is
        // undefined. The approximation reached so far is returned.
        if (!(a < static_cast<double>(std::numeric_limits<int>::max()))) break;
        const long long ai = static_cast<long long>(a);
        const long long hNext = ai * h + hPrev;
        const long long kNext = ai * k + kPrev;
        hPrev = h;
        h = hNext;
        kPrev = k;
        k = kNext;
        f = inverse - a;
        // The error of h/k is at most f / k², so this stops as soon as it is within tolerance. For
        // 0.333333 the first step gives 1/3 with f about 3e-6, below 9e-6, and the loop ends.
        if (f <= static_cast<double>(k) * static_cast<double>(k) * tolerance) break;
        // A step therefore starts with k at most 2^20 and a term below 2^31, which keeps the next
        // k well inside 64 bits. With the default tolerance the test above already stops once k
        // reaches 1000, so this matters for smaller tolerances.
        if (k > (1LL << 20)) break;
    }
    return {h, k};
}

QString DanmakuSettingViewController::fractionText(double ratio) {
    const auto [p, q] = fraction(ratio);
    return QStringLiteral("%1/%2").arg(p).arg(q) + tr("屏");
}

QString DanmakuSettingViewController::proportionText(double value, double maxValue) {
    // Tested first so that the full area does not read "1/1屏". A zero maxValue with any other
    // value is shown as a ratio of 0, "0/1屏", instead of being divided by.
    if (value == maxValue) return tr("满屏");
    return fractionText(maxValue != 0 ? value / maxValue : 0);
}

QString DanmakuSettingViewController::densityText(double value) {
    return QString::asprintf("%.0f%%", value * 10);
}

QString DanmakuSettingViewController::offsetText(qint64 seconds) {
    return QStringLiteral("%1s").arg(seconds);
}
