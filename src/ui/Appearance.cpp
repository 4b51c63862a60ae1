/*
 * Supplies colours, fonts, icons and the dark panel look to the widgets. Named colours come from a
 * JSON resource that is read once into a table, and each lookup then picks the light or dark
 * variant. Icons are SVG resources found by name. Panels get a palette and a style sheet together,
 * with fixed colours that do not follow the light or dark palette. Whatever reads the library's
 * resources registers them first.
 */
#include "ui/Appearance.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPalette>
#include <QWidget>
#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace and refers to the rcc-generated symbol, which
// is what pulls the resources of this static library into the program.
static void initControlsResourcesOnce() {
    Q_INIT_RESOURCE(controls);
}

void initControlsResources() {
    // Several functions here call this, and whichever comes first does the registration;
    // concurrent callers wait until it is done.
    static std::once_flag once;
    std::call_once(once, initControlsResourcesOnce);
}

namespace {

struct NamedColor {
    QColor light;
    QColor dark;
};

// Built on first use and constant afterwards, so references into it stay valid. A file that is
// missing or is not a JSON object leaves the table empty: every lookup then finds nothing, and
// textColor falls back to white.
const QHash<QString, NamedColor>& namedColors() {
    static const QHash<QString, NamedColor> colors = [] {
        // The JSON file is itself one of these resources, so it cannot be opened before they are
        // registered.
        initControlsResources();
        QHash<QString, NamedColor> table;
        QFile file(QStringLiteral(":/Color/colors.json"));
        if (!file.open(QIODevice::ReadOnly)) return table;
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        for (auto it = root.begin(); it != root.end(); ++it) {
            NamedColor color;
            if (it.value().isString()) {
                // A plain string serves both variants; an object gives them separately.
                color.light = color.dark = QColor(it.value().toString());
            } else {
                const QJsonObject variants = it.value().toObject();
                color.light = QColor(variants.value(QStringLiteral("light")).toString());
                color.dark = QColor(variants.value(QStringLiteral("dark")).toString());
                // A missing or unreadable variant borrows the other: with only "dark": "#202020",
                // light becomes #202020 too. If both are invalid they stay so, and the check below
                // drops the entry.
                if (!color.dark.isValid()) color.dark = color.light;
                if (!color.light.isValid()) color.light = color.dark;
            }
            if (color.light.isValid()) table.insert(it.key(), color);
        }
        return table;
    }();
    return colors;
}

// Judges by the HSL lightness of the window colour: #2c2c2c has about 0.17 and counts as dark,
// #f0f0f0 about 0.94 and counts as light.
bool paletteIsDark() {
    const QColor window = QApplication::palette().color(QPalette::Window);
    return window.lightnessF() < 0.5;
}

}  // namespace

QFont Appearance::systemFont(qreal size, QFont::Weight weight) {
    QFont font = QApplication::font();
    // The size is in pixels, not points. Qt accepts only pixel sizes above zero, hence the floor
    // of 1: 12.5 gives 13, 0.3 gives 1.
    font.setPixelSize(qMax(1, qRound(size)));
    font.setWeight(weight);
    return font;
}

std::optional<QColor> Appearance::namedColor(const QString& name, Variant variant) {
    const auto& colors = namedColors();
    auto it = colors.constFind(name);
    if (it == colors.constEnd()) return std::nullopt;
    // The palette is consulted only for automatic, and anew at each call; a colour the caller has
    // kept does not follow a later palette change.
    bool dark = variant == Variant::dark || (variant == Variant::automatic && paletteIsDark());
    return dark ? it->dark : it->light;
}

QColor Appearance::textColor(Variant variant) {
    return namedColor(QStringLiteral("Color/textColor"), variant).value_or(QColor(Qt::white));
}

// The name is the resource path without the leading ":/" and the suffix: "Panel/check" stands for
// ":/Panel/check.svg".
bool Appearance::hasImage(const QString& name) {
    initControlsResources();
    return QFile::exists(QStringLiteral(":/") + name + QStringLiteral(".svg"));
}

QIcon Appearance::image(const QString& name) {
    // An unknown name gives a null icon that callers can test for; QIcon itself does not report a
    // missing file.
    if (!hasImage(name)) return {};
    return QIcon(QStringLiteral(":/") + name + QStringLiteral(".svg"));
}

QColor Appearance::panelTextColor() {
    return QColor(0xf2, 0xf2, 0xf2);
}

QColor Appearance::panelBackgroundColor() {
    // The same ground as rgba(28, 28, 30, 242) in the style sheet, about 95 % opaque. The two are
    // written out separately, so a change to one needs the same change in the other.
    return QColor(0x1c, 0x1c, 0x1e, 242);
}

// The first rule matches by the property that applyPanelStyle sets, the others by widget type, so
// they reach all matching widgets inside the panel. Labels opt into the dimmer text with a
// "secondary" property.
QString Appearance::panelStyleSheet() {
    // The panel's own ground is the only one drawn: every view inside it lets it through. Values
    // follow the bars: white text, faint white fills and borders, round corners.
    return QStringLiteral(R"(
*[tovaluPanel="true"] {
    background-color: rgba(28, 28, 30, 242);
    border: 1px solid rgba(255, 255, 255, 40);
    border-radius: 10px;
}
QAbstractScrollArea, #qt_scrollarea_viewport { background: transparent; border: none; }
QTableView {
    background: transparent;
    border: none;
    outline: 0;
    selection-background-color: rgba(255, 255, 255, 28);
    selection-color: #f2f2f2;
}
QTableView::item { border: none; }
QTableView::item:selected { background-color: rgba(255, 255, 255, 28); }
QLabel, QCheckBox { color: #f2f2f2; background: transparent; }
QLabel:disabled, QCheckBox:disabled { color: rgba(242, 242, 242, 110); }
QLabel[secondary="true"] { color: #a8a8ad; }
QCheckBox { spacing: 8px; }
QCheckBox::indicator {
    width: 16px; height: 16px; border-radius: 4px;
    border: 1px solid rgba(255, 255, 255, 120); background: rgba(255, 255, 255, 20);
}
QCheckBox::indicator:checked { background: #0a84ff; border-color: #0a84ff; image: url(:/Panel/check.svg); }
QSlider::groove:horizontal { height: 4px; border-radius: 2px; background: rgba(255, 255, 255, 60); }
QSlider::sub-page:horizontal { border-radius: 2px; background: #0a84ff; }
QSlider::handle:horizontal {
    width: 14px; height: 14px; margin: -5px 0; border-radius: 7px; background: #f2f2f2;
}
QSlider::handle:horizontal:hover { background: #ffffff; }
QComboBox {
    color: #f2f2f2; background: rgba(255, 255, 255, 30);
    border: 1px solid rgba(255, 255, 255, 90); border-radius: 5px; padding: 2px 8px;
}
QComboBox:hover { background: rgba(255, 255, 255, 56); border-color: rgba(255, 255, 255, 150); }
QComboBox::drop-down { border: none; width: 18px; }
QComboBox QAbstractItemView {
    color: #f2f2f2; background: #2c2c2e; border: 1px solid rgba(255, 255, 255, 60);
    selection-background-color: #0a84ff; selection-color: #ffffff; outline: 0;
}
QToolButton {
    color: #f2f2f2; background: rgba(255, 255, 255, 30);
    border: 1px solid rgba(255, 255, 255, 90); border-radius: 3px;
}
QToolButton:hover { background: rgba(255, 255, 255, 56); }
QToolButton:pressed { background: rgba(255, 255, 255, 80); }
QScrollBar:vertical { background: transparent; width: 10px; margin: 4px 2px 4px 0; }
QScrollBar::handle:vertical { background: rgba(255, 255, 255, 90); border-radius: 4px; min-height: 24px; }
QScrollBar::handle:vertical:hover { background: rgba(255, 255, 255, 140); }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }
QMenu {
    color: #f2f2f2; background: #2c2c2e; border: 1px solid rgba(255, 255, 255, 60);
}
QMenu::item:selected { background: #0a84ff; }
QMenu::item:disabled { color: rgba(242, 242, 242, 110); }
)");
}

// Starts from the panel's present palette, so roles not named here keep their colours. The palette
// serves what is painted from palette roles rather than by a rule of the sheet.
void Appearance::applyPanelStyle(QWidget* panel) {
    if (!panel) return;
    initControlsResources();  // the sheet's images
    QPalette palette = panel->palette();
    const QColor text = panelTextColor();
    const QColor ground = panelBackgroundColor();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                     QPalette::BrightText, QPalette::HighlightedText}) {
        // Without a colour group this sets active, inactive and disabled alike, so the palette
        // does not dim disabled text; the sheet has its own :disabled rules for that.
        palette.setColor(role, text);
    }
    palette.setColor(QPalette::Window, ground);
    palette.setColor(QPalette::Base, QColor(0x2c, 0x2c, 0x2e));
    palette.setColor(QPalette::AlternateBase, QColor(0x3a, 0x3a, 0x3c));
    palette.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3c));
    palette.setColor(QPalette::Highlight, QColor(0x0a, 0x84, 0xff));
    palette.setColor(QPalette::Mid, QColor(0x63, 0x63, 0x66));
    palette.setColor(QPalette::PlaceholderText, QColor(0xa8, 0xa8, 0xad));
    panel->setPalette(palette);
    // Clear of the round corners above and below, clear of the border at the sides.
    panel->setContentsMargins(1, 6, 1, 6);
    // Set before the sheet is applied, because Qt evaluates property selectors when it polishes a
    // widget and does not restyle it when the property changes later.
    panel->setProperty("tovaluPanel", true);
    // A plain QWidget subclass does not paint the background and border of a style sheet without
    // this attribute.
    panel->setAttribute(Qt::WA_StyledBackground, true);
    panel->setStyleSheet(panelStyleSheet());
}
