/*
 * Checks the basic controls and the helpers around them: background colours, fonts, images, action
 * closures, slider values, scroll layout and text heights. Drawing is tested by painting into an
 * image and sampling or counting pixels, behaviour by sending clicks and keys and reading the
 * state back. An action closure belongs to a widget and receives that widget as its sender; for
 * the slider, user input runs it and program setters do not. Text measuring and the wrapping label
 * must agree on the same height.
 */
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTest>

#include "ui/Appearance.h"
#include "ui/BaseView.h"
#include "ui/Button.h"
#include "ui/Hud.h"
#include "ui/ScrollView.h"
#include "ui/Slider.h"
#include "ui/TableView.h"
#include "ui/TextField.h"

TEST(BaseViewTest, BackgroundColourIsAbsentUntilSetAndClearsAgain) {
    BaseView view;
    QWidget plain;
    // The free functions must work alike on a BaseView and on a plain QWidget that knows nothing
    // about background colours.
    for (QWidget* widget : {static_cast<QWidget*>(&view), &plain}) {
        EXPECT_FALSE(bgColor(widget).has_value());
        setBgColor(widget, QColor(10, 20, 30, 40));
        ASSERT_TRUE(bgColor(widget).has_value());
        EXPECT_EQ(*bgColor(widget), QColor(10, 20, 30, 40));
        // An empty optional removes the colour, which is different from setting a transparent one.
        setBgColor(widget, std::nullopt);
        EXPECT_FALSE(bgColor(widget).has_value());
    }
}

TEST(BaseViewTest, PaintsItsBackgroundWithOnlyTheMaskedCornersRounded) {
    BaseView view;
    view.resize(40, 20);
    view.setBgColor(QColor(200, 0, 0));
    view.setCornerRadius(8);
    view.setMaskedCorners(BaseView::topRight | BaseView::bottomRight);
    QImage image(view.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Leaving out DrawWindowBackground keeps Qt from filling the widget's area first, so a corner
    // the view does not paint stays transparent.
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(200, 0, 0));  // square left end
    // The corner's arc is centred on (32, 8). The middle of this pixel lies 7.5 away in both
    // directions, about 10.6 in all, which is outside the radius of 8.
    EXPECT_EQ(image.pixelColor(39, 0).alpha(), 0);         // rounded right end
    EXPECT_EQ(image.pixelColor(20, 10), QColor(200, 0, 0));
}

TEST(TextFieldTest, LabelsGetTheSystemFontAndTheNamedTextColour) {
    TextField field;
    // The label comes back as a raw pointer without a parent, so the unique_ptr has to delete it.
    std::unique_ptr<TextField> label(TextField::labelWithString(QStringLiteral("标题")));
    for (TextField* f : {&field, label.get()}) {
        EXPECT_EQ(f->font().pixelSize(), 15);
        EXPECT_EQ(f->textColor(), Appearance::textColor());
    }
    EXPECT_EQ(label->text(), QStringLiteral("标题"));
    // Asserted, not just expected, because the next line dereferences the optional.
    ASSERT_TRUE(Appearance::namedColor(QStringLiteral("Color/textColor")).has_value());
    EXPECT_EQ(Appearance::textColor(), *Appearance::namedColor(QStringLiteral("Color/textColor")));
    EXPECT_EQ(Appearance::textColor(Appearance::Variant::dark), QColor(Qt::white));
    EXPECT_FALSE(Appearance::namedColor(QStringLiteral("Color/noSuchColour")).has_value());
}

TEST(AppearanceTest, PlayerImagesAreDrawnFromOurResources) {
    for (const char* name : {"Player/play", "Player/pause", "Player/next"}) {
        const QIcon icon = Appearance::image(QString::fromLatin1(name));
        ASSERT_FALSE(icon.isNull()) << name;
        const QImage image = icon.pixmap(50, 50).toImage();
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) opaque += image.pixelColor(x, y).alpha() > 200 ? 1 : 0;
        // An icon can be non-null and still paint nothing, so nearly opaque pixels are counted:
        // more than 100 of the 2500 in a 50 by 50 picture.
        EXPECT_GT(opaque, 100) << name;
    }
    EXPECT_TRUE(Appearance::image(QStringLiteral("Player/none")).isNull());
}

TEST(ControlActionTest, ClosureReceivesTheSenderAndALaterOneReplacesIt) {
    Button button(QStringLiteral("按钮"));
    button.resize(80, 30);
    QList<QWidget*> first, second;
    button.setActionCallBack([&](QWidget* sender) { first.append(sender); });
    QTest::mouseClick(&button, Qt::LeftButton);
    button.setActionCallBack([&](QWidget* sender) { second.append(sender); });
    QTest::mouseClick(&button, Qt::LeftButton);
    // Still one entry after two clicks: the second closure took the place of the first instead of
    // joining it.
    EXPECT_EQ(first, QList<QWidget*>{&button});
    EXPECT_EQ(second, QList<QWidget*>{&button});
    ASSERT_NE(ControlAction::of(&button), nullptr);
    // An empty closure clears the stored one but leaves the ControlAction in place, which the next
    // line relies on.
    setActionCallBack(&button, {});
    ControlAction::of(&button)->handleAction();  // nothing stored: nothing happens
    EXPECT_EQ(second.size(), 1);
}

TEST(ControlActionTest, SliderReportsOnlyUserChanges) {
    Slider slider;
    slider.resize(200, 24);
    slider.setMinValue(0);
    slider.setMaxValue(10);
    int calls = 0;
    setActionCallBack(&slider, [&](QWidget*) { ++calls; });
    slider.setDoubleValue(4);  // the program's own change
    EXPECT_EQ(calls, 0);
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 4);
    QTest::keyClick(&slider, Qt::Key_Right);
    EXPECT_EQ(calls, 1);
    // One arrow key moves the value by 0.1, a hundredth of the range from 0 to 10. The comparison
    // is approximate because 0.1 has no exact binary form.
    EXPECT_NEAR(slider.doubleValue(), 4.1, 1e-9);
}

TEST(SliderTest, KeepsProgramValuesExactAndWithinTheRange) {
    Slider slider;
    slider.setMinValue(0.5);
    slider.setMaxValue(3);
    slider.setDoubleValue(1.2345678);
    // Compared exactly: a value set by the program must not be rounded to a slider step.
    EXPECT_EQ(slider.doubleValue(), 1.2345678);
    slider.setDoubleValue(7);
    // Values outside the range are clamped to the nearer end: 7 becomes 3 and -1 becomes 0.5.
    EXPECT_EQ(slider.doubleValue(), 3);
    slider.setDoubleValue(-1);
    EXPECT_EQ(slider.doubleValue(), 0.5);
}

TEST(ScrollViewTest, GivesItsDocumentViewAsTheRequestedType) {
    QWidget parent;
    parent.resize(300, 200);
    auto* scroll = new ScrollView(new TableView, &parent);
    scroll->setGeometry(10, 10, 280, 180);
    parent.show();
    EXPECT_NE(scroll->documentView<TableView>(), nullptr);
    // Asking for a type the document view does not have gives null instead of a wrongly cast
    // pointer.
    EXPECT_EQ(scroll->documentView<QLabel>(), nullptr);
    // Laid out by frame, it keeps its distances to the parent's edges.
    parent.resize(400, 260);
    // The margins were 10 on every side, so the new size is 400 - 20 = 380 by 260 - 20 = 240.
    EXPECT_EQ(scroll->geometry(), QRect(10, 10, 380, 240));
}

TEST(HeightForFontTest, MeasuresWrappedText) {
    QFont font = Appearance::systemFont(14);
    const qreal line = QFontMetricsF(font).height();
    // Empty text takes no height at all, not the height of one line.
    EXPECT_EQ(heightForFont(QString(), font, 100), 0);
    EXPECT_NEAR(heightForFont(QStringLiteral("short.mkv"), font, 300), line, 1.0);
    const QString words = QStringLiteral("one two three four five six seven eight nine ten eleven twelve");
    const qreal wrapped = heightForFont(words, font, 120);
    // At least three lines; the 1 allows for rounding in the measured height.
    EXPECT_GE(wrapped, 3 * line - 1);
    // A name without spaces still wraps when it is longer than a line.
    const QString name(60, QLatin1Char('x'));
    EXPECT_GE(heightForFont(name, font, 100), 3 * line - 1);
    // The label that shows such text wraps the same way.
    TextField label(name);
    label.setFont(font);
    label.setLineBreakMode(TextField::LineBreakMode::wordWrap);
    // heightForWidth returns whole pixels, so the measured height is cut to an int before
    // comparing.
    EXPECT_EQ(label.heightForWidth(100), int(heightForFont(name, font, 100)));
}
