#include "ui/Appearance.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPalette>
#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace and refers to the rcc-generated symbol, which
// is what pulls the resources of this static library into the program.
static void initControlsResourcesOnce() {
    Q_INIT_RESOURCE(controls);
}

void initControlsResources() {
    static std::once_flag once;
    std::call_once(once, initControlsResourcesOnce);
}

namespace {

struct NamedColor {
    QColor light;
    QColor dark;
};

const QHash<QString, NamedColor>& namedColors() {
    static const QHash<QString, NamedColor> colors = [] {
        initControlsResources();
        QHash<QString, NamedColor> table;
        QFile file(QStringLiteral(":/Color/colors.json"));
        if (!file.open(QIODevice::ReadOnly)) return table;
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        for (auto it = root.begin(); it != root.end(); ++it) {
            NamedColor color;
            if (it.value().isString()) {
                color.light = color.dark = QColor(it.value().toString());
            } else {
                const QJsonObject variants = it.value().toObject();
                color.light = QColor(variants.value(QStringLiteral("light")).toString());
                color.dark = QColor(variants.value(QStringLiteral("dark")).toString());
                if (!color.dark.isValid()) color.dark = color.light;
                if (!color.light.isValid()) color.light = color.dark;
            }
            if (color.light.isValid()) table.insert(it.key(), color);
        }
        return table;
    }();
    return colors;
}

bool paletteIsDark() {
    const QColor window = QApplication::palette().color(QPalette::Window);
    return window.lightnessF() < 0.5;
}

}  // namespace

QFont Appearance::systemFont(qreal size, QFont::Weight weight) {
    QFont font = QApplication::font();
    font.setPixelSize(qMax(1, qRound(size)));
    font.setWeight(weight);
    return font;
}

std::optional<QColor> Appearance::namedColor(const QString& name, Variant variant) {
    const auto& colors = namedColors();
    auto it = colors.constFind(name);
    if (it == colors.constEnd()) return std::nullopt;
    bool dark = variant == Variant::dark || (variant == Variant::automatic && paletteIsDark());
    return dark ? it->dark : it->light;
}

QColor Appearance::textColor(Variant variant) {
    return namedColor(QStringLiteral("Color/textColor"), variant).value_or(QColor(Qt::white));
}

bool Appearance::hasImage(const QString& name) {
    initControlsResources();
    return QFile::exists(QStringLiteral(":/") + name + QStringLiteral(".svg"));
}

QIcon Appearance::image(const QString& name) {
    if (!hasImage(name)) return {};
    return QIcon(QStringLiteral(":/") + name + QStringLiteral(".svg"));
}
