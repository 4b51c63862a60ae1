#include "player/settings/DanmakuSettingViewController.h"

#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "storage/Preferences.h"
#include "ui/ScrollView.h"
#include "ui/SliderTableViewCell.h"
#include "ui/StepTableViewCell.h"
#include "ui/SwitchTableViewCell.h"
#include "ui/TableView.h"
#include "ui/TitleTableViewCell.h"

namespace {

struct SliderRange {
    float minValue;
    float maxValue;
    unsigned step;
    bool continuous;
};

SliderRange rangeOf(DanmakuSettingViewController::CellType type) {
    using CellType = DanmakuSettingViewController::CellType;
    switch (type) {
        case CellType::danmakuFontSize:
            return {10, 40, 0, false};
        case CellType::danmakuSpeed:
            return {1, 3, 0, true};
        case CellType::danmakuAlpha:
            return {0, 1, 0, true};
        case CellType::danmakuProportion:
            return {25, 100, 25, false};
        case CellType::danmakuDensity:
            return {1, 10, 1, false};
        default:
            return {0, 0, 0, false};
    }
}

QString titleOf(DanmakuSettingViewController::CellType type) {
    using CellType = DanmakuSettingViewController::CellType;
    switch (type) {
        case CellType::danmakuFontSize:
            return DanmakuSettingViewController::tr("弹幕字体大小");
        case CellType::danmakuSpeed:
            return DanmakuSettingViewController::tr("弹幕速度");
        case CellType::danmakuAlpha:
            return DanmakuSettingViewController::tr("弹幕透明度");
        case CellType::danmakuProportion:
            return DanmakuSettingViewController::tr("显示区域");
        case CellType::danmakuDensity:
            return DanmakuSettingViewController::tr("弹幕密度");
        case CellType::showDanmaku:
            return DanmakuSettingViewController::tr("弹幕开关");
        case CellType::danmakuOffsetTime:
            return DanmakuSettingViewController::tr("弹幕偏移时间");
        case CellType::searchDanmaku:
            return DanmakuSettingViewController::tr("搜索弹幕");
        case CellType::loadDanmaku:
            return DanmakuSettingViewController::tr("加载本地弹幕...");
    }
    return {};
}

Preferences& prefs() {
    return Preferences::shared();
}

}  // namespace

DanmakuSettingViewController::DanmakuSettingViewController(QWidget* parent) : ViewController(parent) {}

DanmakuSettingViewController::~DanmakuSettingViewController() = default;

const std::vector<DanmakuSettingViewController::CellType>& DanmakuSettingViewController::dataSource() {
    if (!dataSource_) {
        dataSource_ = std::vector<CellType>{
            CellType::danmakuFontSize,   CellType::danmakuSpeed,   CellType::danmakuAlpha,
            CellType::danmakuProportion, CellType::danmakuDensity, CellType::showDanmaku,
            CellType::danmakuOffsetTime, CellType::searchDanmaku,  CellType::loadDanmaku,
        };
    }
    return *dataSource_;
}

TableView* DanmakuSettingViewController::tableView() {
    scrollView();
    return tableView_;
}

ScrollView* DanmakuSettingViewController::scrollView() {
    if (!scrollView_) {
        auto* table = new TableView;
        table->setDataSource(this);
        table->setDelegate(this);
        table->registerNibCell<SliderTableViewCell>();
        table->registerNibCell<SwitchTableViewCell>();
        table->registerNibCell<StepTableViewCell>();
        table->registerNibCell<TitleTableViewCell>();
        QPointer<DanmakuSettingViewController> self(this);
        table->setDoubleAction([self](TableView*) {
            if (self) self->doubleClickTableView();
        });
        tableView_ = table;
        scrollView_ = new ScrollView(table, this);
    }
    return scrollView_;
}

void DanmakuSettingViewController::loadView() {
    setPreferredContentSize(QSize(400, 600));
}

void DanmakuSettingViewController::viewDidLoad() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrollView());
    tableView()->reloadData();
}

double DanmakuSettingViewController::heightOfRow(CellType type) {
    switch (type) {
        case CellType::danmakuFontSize:
        case CellType::danmakuSpeed:
        case CellType::danmakuAlpha:
        case CellType::danmakuProportion:
        case CellType::danmakuDensity:
            return 80;
        default:
            return 40;
    }
}

std::pair<long long, long long> DanmakuSettingViewController::fraction(double ratio, double tolerance) {
    if (!std::isfinite(ratio)) return {0, 1};
    const double a0 = std::floor(ratio);
    double f = ratio - a0;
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
        if (!(a < static_cast<double>(std::numeric_limits<int>::max()))) break;
        const long long ai = static_cast<long long>(a);
        const long long hNext = ai * h + hPrev;
        const long long kNext = ai * k + kPrev;
        hPrev = h;
        h = hNext;
        kPrev = k;
        k = kNext;
        f = inverse - a;
        if (f <= static_cast<double>(k) * static_cast<double>(k) * tolerance) break;
        if (k > (1LL << 20)) break;
    }
    return {h, k};
}

QString DanmakuSettingViewController::fractionText(double ratio) {
    const auto [p, q] = fraction(ratio);
    return QStringLiteral("%1/%2").arg(p).arg(q) + tr("屏");
}

QString DanmakuSettingViewController::proportionText(double value, double maxValue) {
    if (value == maxValue) return tr("满屏");
    return fractionText(maxValue != 0 ? value / maxValue : 0);
}

QString DanmakuSettingViewController::densityText(double value) {
    return QString::asprintf("%.0f%%", value * 10);
}

QString DanmakuSettingViewController::offsetText(qint64 seconds) {
    return QStringLiteral("%1s").arg(seconds);
}

int DanmakuSettingViewController::numberOfRowsInTableView(TableView*) {
    return static_cast<int>(dataSource().size());
}

double DanmakuSettingViewController::tableViewHeightOfRow(TableView*, int row) {
    const auto& rows = dataSource();
    if (row < 0 || row >= static_cast<int>(rows.size())) return 0;
    return heightOfRow(rows[static_cast<std::size_t>(row)]);
}

QWidget* DanmakuSettingViewController::sliderCell(TableView* tableView, CellType type) {
    auto* cell = tableView->dequeueReusableCell<SliderTableViewCell>();
    const SliderRange range = rangeOf(type);
    cell->titleLabel()->setText(titleOf(type));
    cell->setStep(range.step);
    if (range.continuous) cell->valueSlider()->setContinuous(true);

    float current = 0;
    switch (type) {
        case CellType::danmakuFontSize:
            current = static_cast<float>(prefs().danmakuFontSize.get());
            break;
        case CellType::danmakuSpeed:
            current = static_cast<float>(prefs().danmakuSpeed.get());
            break;
        case CellType::danmakuAlpha:
            current = static_cast<float>(prefs().danmakuAlpha.get());
            break;
        case CellType::danmakuProportion:
            current = static_cast<float>(std::max<qint64>(prefs().danmakuStoreProportion.get(), 25));
            break;
        case CellType::danmakuDensity:
            current = prefs().danmakuDensity.get();
            break;
        default:
            break;
    }
    auto model = std::make_shared<SliderTableViewCell::Model>(range.maxValue, range.minValue, current);
    if (type == CellType::danmakuProportion) {
        model->minValueFormattingCallBack = [](const SliderTableViewCell::Model& m) {
            return fractionText(m.maxValue != 0 ? double(m.minValue) / double(m.maxValue) : 0);
        };
        model->maxValueFormattingCallBack = [](const SliderTableViewCell::Model&) { return tr("满屏"); };
        model->currentValueFormattingCallBack = [](const SliderTableViewCell::Model& m) {
            return proportionText(m.currentValue, m.maxValue);
        };
    } else if (type == CellType::danmakuDensity) {
        model->minValueFormattingCallBack = [](const SliderTableViewCell::Model& m) {
            return densityText(m.minValue);
        };
        model->maxValueFormattingCallBack = [](const SliderTableViewCell::Model& m) {
            return densityText(m.maxValue);
        };
        model->currentValueFormattingCallBack = [](const SliderTableViewCell::Model& m) {
            return densityText(m.currentValue);
        };
    }
    cell->setModel(model);

    QPointer<DanmakuSettingViewController> self(this);
    cell->setOnChangeSliderCallBack([self, type](SliderTableViewCell* cell) {
        if (!self || !cell->model()) return;
        auto model = cell->model();
        const double value = cell->valueSlider()->doubleValue();
        Preferences& preferences = prefs();
        switch (type) {
            case CellType::danmakuFontSize: {
                const int size = static_cast<int>(std::trunc(value));
                preferences.danmakuFontSize.set(size);
                model->currentValue = static_cast<float>(size);
                cell->setModel(model);
                if (auto* delegate = self->delegate()) delegate->danmakuSettingDidChangeFontSize(size);
                break;
            }
            case CellType::danmakuSpeed:
                preferences.danmakuSpeed.set(value);
                model->currentValue = static_cast<float>(value);
                cell->setModel(model);
                if (auto* delegate = self->delegate()) delegate->danmakuSettingDidChangeSpeed(value);
                break;
            case CellType::danmakuAlpha:
                preferences.danmakuAlpha.set(value);
                model->currentValue = static_cast<float>(value);
                cell->setModel(model);
                if (auto* delegate = self->delegate()) delegate->danmakuSettingDidChangeAlpha(value);
                break;
            case CellType::danmakuProportion:
                preferences.danmakuStoreProportion.set(static_cast<qint64>(std::trunc(value)));
                model->currentValue = static_cast<float>(value);
                cell->setModel(model);
                if (auto* delegate = self->delegate()) delegate->danmakuSettingDidChangeProportion();
                break;
            case CellType::danmakuDensity:
                preferences.danmakuDensity.set(static_cast<float>(value));
                model->currentValue = static_cast<float>(value);
                cell->setModel(model);
                if (auto* delegate = self->delegate()) delegate->danmakuSettingDidChangeDensity();
                break;
            default:
                break;
        }
    });
    return cell;
}

QWidget* DanmakuSettingViewController::tableViewViewForRow(TableView* tableView, int row) {
    const auto& rows = dataSource();
    if (row < 0 || row >= static_cast<int>(rows.size())) return nullptr;
    const CellType type = rows[static_cast<std::size_t>(row)];
    QPointer<DanmakuSettingViewController> self(this);

    switch (type) {
        case CellType::danmakuFontSize:
        case CellType::danmakuSpeed:
        case CellType::danmakuAlpha:
        case CellType::danmakuProportion:
        case CellType::danmakuDensity:
            return sliderCell(tableView, type);
        case CellType::showDanmaku: {
            auto* cell = tableView->dequeueReusableCell<SwitchTableViewCell>();
            cell->aSwitch()->setText(titleOf(type));
            cell->aSwitch()->setChecked(prefs().isShowDanmaku.get());
            cell->setOnTouchSliderCallBack([self](SwitchTableViewCell* cell) {
                if (!self) return;
                const bool on = cell->aSwitch()->isChecked();
                prefs().isShowDanmaku.set(on);
                if (auto* delegate = self->delegate()) delegate->danmakuSettingDidChangeShowDanmaku(on);
            });
            return cell;
        }
        case CellType::danmakuOffsetTime: {
            auto* cell = tableView->dequeueReusableCell<StepTableViewCell>();
            cell->titleLabel()->setText(titleOf(type));
            cell->stepper()->setMinValue(kMinOffsetTime);
            cell->stepper()->setMaxValue(kMaxOffsetTime);
            const qint64 offset = prefs().danmakuOffsetTime.get();
            cell->stepper()->setValue(static_cast<double>(offset));
            cell->valueLabel()->setText(offsetText(offset));
            cell->setOnTouchStepperCallBack([self](StepTableViewCell* cell) {
                if (!self) return;
                const int offset = static_cast<int>(std::lround(cell->stepper()->value()));
                prefs().danmakuOffsetTime.set(offset);
                cell->valueLabel()->setText(offsetText(offset));
                if (auto* delegate = self->delegate()) delegate->danmakuSettingDidChangeOffsetTime(offset);
            });
            return cell;
        }
        case CellType::searchDanmaku:
        case CellType::loadDanmaku: {
            auto* cell = tableView->dequeueReusableCell<TitleTableViewCell>();
            cell->label()->setText(titleOf(type));
            return cell;
        }
    }
    return nullptr;
}

void DanmakuSettingViewController::doubleClickTableView() {
    const int row = tableView()->selectedRow();
    const auto& rows = dataSource();
    if (row < 0 || row >= static_cast<int>(rows.size())) return;
    auto* delegate = this->delegate();
    if (!delegate) return;
    switch (rows[static_cast<std::size_t>(row)]) {
        case CellType::searchDanmaku:
            delegate->danmakuSettingDidSelectSearchDanmaku();
            break;
        case CellType::loadDanmaku:
            delegate->danmakuSettingDidSelectLoadDanmaku();
            break;
        default:
            break;
    }
}
