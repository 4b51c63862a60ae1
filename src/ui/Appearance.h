#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>
#include <optional>

class QWidget;

// Loads the controls' images and named colours into the resource system. The lookups below
// call it themselves; the application calls it once at start so that code reading the
// resources directly finds them too. Safe to call more than once.
void initControlsResources();

// The look shared by every control: fonts, named colours and images of our own resources.
class Appearance {
public:
    enum class Variant { automatic, light, dark };

    // The system font at a size in points (one point is one device-independent pixel here).
    static QFont systemFont(qreal size, QFont::Weight weight = QFont::Normal);

    // A named colour of our resources ("Color/textColor"); absent when no such colour exists.
    // `automatic` picks the variant that suits the application palette.
    static std::optional<QColor> namedColor(const QString& name, Variant variant = Variant::automatic);

    // The default text colour of labels: "Color/textColor", white when the colour is missing.
    static QColor textColor(Variant variant = Variant::automatic);

    // An image of our resources by name ("Player/play"); a null icon when there is none.
    static QIcon image(const QString& name);
    static bool hasImage(const QString& name);

    // The panels over the picture (the popovers of the player's bar) wear the bars' dark look:
    // one style sheet for all of them, with light text on a nearly opaque dark ground, so that
    // they read the same over a bright picture or a dark one. Labels that carry a detail rather
    // than a title set the property "secondary" to show dimmer.
    static QString panelStyleSheet();
    // Gives panel that look: the style sheet, a dark palette for what the sheet leaves to the
    // widget style, and a background drawn by the style.
    static void applyPanelStyle(QWidget* panel);
    // Text and ground of the panels, for code that draws by itself.
    static QColor panelTextColor();
    static QColor panelBackgroundColor();
};
