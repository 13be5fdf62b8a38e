// The background inspector: its switches, sliders and preset tiles show and write the editor's
// background settings.
#include "TextViewsFixture.h"
#include "UI/Common/AppTooltip.h"
#include "UI/Editor/Views/Inspector/BackgroundInspectorPanel.h"
#include "UI/Editor/Views/Inspector/BackgroundPresetTile.h"
#include "UI/Editor/Views/Inspector/InspectorCheckBox.h"
#include "UI/Editor/Views/Inspector/InspectorSettingRow.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Each test gets a fresh TextViewsFixture and a shown panel bound to its state. The panel is
// declared after the fixture, so it is destroyed first, while the state it reads still exists.
class InspectorTest : public ::testing::Test
{
protected:
    InspectorTest()
    {
        panel = std::make_unique<BackgroundInspectorPanel>(*fixture.state);
        // With the width fixed before adjustSize, adjustSize settles only the height that fits 290
        // points.
        panel->setFixedWidth(290);
        panel->adjustSize();
        panel->show();
        // Settling after show lets the panel lay out and take in the state before any test reads
        // its controls.
        TextViewsFixture::settle();
    }

    TextViewsFixture fixture;
    std::unique_ptr<BackgroundInspectorPanel> panel;
};

QColor blended(const QColor& over, double opacity, const QColor& under)
{
    return QColor::fromRgbF(float(over.redF() * opacity + under.redF() * (1 - opacity)),
                            float(over.greenF() * opacity + under.greenF() * (1 - opacity)),
                            float(over.blueF() * opacity + under.blueF() * (1 - opacity)));
}

double luminance(const QColor& color)
{
    // Each sRGB channel is first made linear: at or below 0.03928 it is divided by 12.92, above
    // that it goes through the 2.4 power curve. The weights then give white luminance 1 and black
    // 0.
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter luminance goes over the darker, with 0.05 added to each, so the ratio runs from
    // 1 for equal colours to 21 for white on black (1.05 / 0.05).
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The pixel of a label's glyphs that stands out most from the ground, in an image of `root`.
QColor strongestInk(const QImage& image, const QWidget* label, const QWidget* root, const QColor& ground)
{
    // The label's rectangle is mapped into root's coordinates. These match image pixels only when
    // the image is a one-to-one grab of root.
    const QRect area(label->mapTo(root, QPoint(0, 0)), label->size());
    QColor strongest = ground;
    // Starting from a difference of 0 means an area with no pixel differing in luminance from
    // ground returns ground itself. On ties the first pixel found, scanning row by row, is kept.
    double most = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const double difference = std::abs(luminance(c) - luminance(ground));
            if (difference > most) {
                most = difference;
                strongest = c;
            }
        }
    return strongest;
}

// As the platform's palettes do, gives disabled text a faint colour of its own (for the scope of
// an AppearancePalette, which restores the palette).
void giveDisabledTextAFaintColour(bool dark)
{
    // Only the Disabled WindowText role changes: grey 90 in dark and 190 in light, far from normal
    // label text, so a title that picked it up would stand out.
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Disabled, QPalette::WindowText, dark ? QColor(90, 90, 90) : QColor(190, 190, 190));
    QApplication::setPalette(palette);
}

} // namespace

TEST_F(InspectorTest, ANewWindowShowsTheInitialSettings)
{
    EXPECT_FALSE(panel->backgroundToggle()->isChecked());
    EXPECT_TRUE(panel->automaticToggle()->isChecked());
    EXPECT_TRUE(panel->tile(1)->isSelected());
    // Both lists are joined so every tile is checked, and a second selected tile in either group
    // fails the test.
    for (BackgroundPresetTile* tile : panel->gradientTiles() + panel->solidTiles())
        EXPECT_EQ(tile->isSelected(), tile->preset().id == 1);
    EXPECT_FALSE(panel->sliderGroup()->isEnabled());
    EXPECT_DOUBLE_EQ(panel->sliderGroupOpacity(), 0.52);
    // The slider holds a step position rather than the padding, so the value is read back through
    // valueAt; 0.05 absorbs the rounding to a position.
    EXPECT_NEAR(panel->paddingRow()->valueAt(panel->paddingRow()->slider()->value()), 44, 0.05);
    EXPECT_EQ(panel->radiusRow()->slider()->value(), 0);
    EXPECT_EQ(panel->shadowRow()->slider()->value(), 0);
    EXPECT_EQ(panel->gradientTiles().size(), 10);
    EXPECT_EQ(panel->solidTiles().size(), 6);
}

TEST_F(InspectorTest, TappingATileSelectsItAndTurnsTheBackgroundOn)
{
    EditorState& state = *fixture.state;
    // With the background off, this one click selects preset 7, turns the background on and runs
    // the automatic style, which sets the padding from the screenshot's height.
    QTest::mouseClick(panel->tile(7), Qt::LeftButton);
    TextViewsFixture::settle();
    EXPECT_EQ(state.selectedBackgroundPresetID(), 7);
    EXPECT_TRUE(state.backgroundEnabled());
    EXPECT_TRUE(panel->backgroundToggle()->isChecked());
    EXPECT_TRUE(panel->tile(7)->isSelected());
    EXPECT_FALSE(panel->tile(1)->isSelected());
    // The automatic style ran for the 1440 x 900 screenshot: round(0.065 x 900) = 59.
    EXPECT_DOUBLE_EQ(state.canvasPadding(), 59);

    // The selected tile again, with the background on: nothing changes.
    const auto before = state.captureSnapshot();
    // The undo stack is still empty after the repeat click, so neither click on tile 7 recorded a
    // step.
    QTest::mouseClick(panel->tile(7), Qt::LeftButton);
    TextViewsFixture::settle();
    EXPECT_EQ(state.selectedBackgroundPresetID(), 7);
    EXPECT_TRUE(state.backgroundEnabled());
    EXPECT_DOUBLE_EQ(state.canvasPadding(), 59);
    EXPECT_TRUE(state.undoStack().isEmpty());
    ASSERT_TRUE(before);
}

TEST_F(InspectorTest, SwitchesWriteTheBackgroundSettings)
{
    EditorState& state = *fixture.state;
    // The first click turns the background on. The padding the automatic style produced is kept to
    // compare with what the manual sliders show.
    QTest::mouseClick(panel->backgroundToggle(), Qt::LeftButton);
    TextViewsFixture::settle();
    EXPECT_TRUE(state.backgroundEnabled());
    const double automaticPadding = state.canvasPadding();

    // Automatic off: the sliders are enabled and show what the automatic style left in place.
    QTest::mouseClick(panel->automaticToggle(), Qt::LeftButton);
    TextViewsFixture::settle();
    EXPECT_FALSE(state.backgroundAutoStyleEnabled());
    EXPECT_TRUE(panel->sliderGroup()->isEnabled());
    EXPECT_DOUBLE_EQ(panel->sliderGroupOpacity(), 1.0);
    EXPECT_NEAR(panel->paddingRow()->valueAt(panel->paddingRow()->slider()->value()), automaticPadding, 0.05);

    // The padding slider's lower end is 8, its upper end 360; radius and shadow write their own.
    panel->paddingRow()->slider()->setValue(0);
    EXPECT_DOUBLE_EQ(state.canvasPadding(), 8);
    // setValue reaches the state without a settle, so slider changes are written synchronously.
    panel->paddingRow()->slider()->setValue(InspectorSettingRow::sliderSteps);
    EXPECT_DOUBLE_EQ(state.canvasPadding(), 360);
    // Half the steps must give a radius of 28 and a quarter of them a shadow of 0.25.
    panel->radiusRow()->slider()->setValue(InspectorSettingRow::sliderSteps / 2);
    EXPECT_DOUBLE_EQ(state.contentCornerRadius(), 28);
    panel->shadowRow()->slider()->setValue(InspectorSettingRow::sliderSteps / 4);
    EXPECT_DOUBLE_EQ(state.contentShadowAmount(), 0.25);
    // Slider changes record no undo step of their own.
    EXPECT_TRUE(state.undoStack().isEmpty());

    // Background off changes nothing else.
    QTest::mouseClick(panel->backgroundToggle(), Qt::LeftButton);
    TextViewsFixture::settle();
    // The 360 padding set by hand survives the background being turned off.
    EXPECT_FALSE(state.backgroundEnabled());
    EXPECT_DOUBLE_EQ(state.canvasPadding(), 360);
}

// From the keyboard the sliders move by the step a screen reader reads out (a point of padding or
// radius, a hundredth of shadow), ten steps a page, to the ends with Home and End; the number read
// out is rounded to the step. Dragging stays continuous.
TEST_F(InspectorTest, TheSlidersStepFromTheKeyboardByWhatIsReadOut)
{
    EditorState& state = *fixture.state;
    QTest::mouseClick(panel->backgroundToggle(), Qt::LeftButton);
    QTest::mouseClick(panel->automaticToggle(), Qt::LeftButton);
    TextViewsFixture::settle();
    ASSERT_TRUE(panel->sliderGroup()->isEnabled());
    // Each case puts a start value in the state and refreshes the row so the slider shows it, then
    // sends one key. The result must equal the expected value, the slider must sit at that value's
    // position and accessibility must read it out.
    const struct
    {
        const char* name;
        InspectorSettingRow* row;
        std::function<void(double)> set;
        std::function<double()> read;
        double start;
        Qt::Key key;
        double expected;
        const char* spoken;
    } cases[] = {
        {"padding right", panel->paddingRow(), [&](double v) { state.setCanvasPadding(v); },
         [&] { return state.canvasPadding(); }, 36.02, Qt::Key_Right, 37, "37"},
        {"padding left", panel->paddingRow(), [&](double v) { state.setCanvasPadding(v); },
         [&] { return state.canvasPadding(); }, 36.02, Qt::Key_Left, 35, "35"},
        {"padding up", panel->paddingRow(), [&](double v) { state.setCanvasPadding(v); },
         [&] { return state.canvasPadding(); }, 36.6, Qt::Key_Up, 38, "38"},
        {"padding page up", panel->paddingRow(), [&](double v) { state.setCanvasPadding(v); },
         [&] { return state.canvasPadding(); }, 36.02, Qt::Key_PageUp, 46, "46"},
        {"padding page down at the end", panel->paddingRow(), [&](double v) { state.setCanvasPadding(v); },
         [&] { return state.canvasPadding(); }, 12, Qt::Key_PageDown, 8, "8"},
        {"padding end", panel->paddingRow(), [&](double v) { state.setCanvasPadding(v); },
         [&] { return state.canvasPadding(); }, 36.02, Qt::Key_End, 360, "360"},
        {"radius home", panel->radiusRow(), [&](double v) { state.setContentCornerRadius(v); },
         [&] { return state.contentCornerRadius(); }, 20.4, Qt::Key_Home, 0, "0"},
        {"radius down", panel->radiusRow(), [&](double v) { state.setContentCornerRadius(v); },
         [&] { return state.contentCornerRadius(); }, 20.4, Qt::Key_Down, 19, "19"},
        {"shadow right", panel->shadowRow(), [&](double v) { state.setContentShadowAmount(v); },
         [&] { return state.contentShadowAmount(); }, 0.19999999999999998, Qt::Key_Right, 0.21, "0.21"},
        {"shadow page down", panel->shadowRow(), [&](double v) { state.setContentShadowAmount(v); },
         [&] { return state.contentShadowAmount(); }, 0.5, Qt::Key_PageDown, 0.4, "0.4"},
        {"shadow right at the end", panel->shadowRow(), [&](double v) { state.setContentShadowAmount(v); },
         [&] { return state.contentShadowAmount(); }, 1, Qt::Key_Right, 1, "1"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A key moves from the start rounded to the step, not from the raw start. 36.02 and 36.6
        // round to 36 and 37, so Right gives 37 and Up gives 38. From 12, Page Down would reach 2
        // but stops at the lower end, 8. 0.19999999999999998 rounds to 0.20, so Right reaches
        // 0.21.
        testCase.set(testCase.start);
        testCase.row->refresh();
        testCase.row->slider()->setFocus();
        QTest::keyClick(testCase.row->slider(), testCase.key);
        EXPECT_NEAR(testCase.read(), testCase.expected, 1e-9);
        EXPECT_EQ(testCase.row->slider()->value(), testCase.row->positionOf(testCase.expected));
        // The Value text is rounded to the step ("0.4", not a long fraction), while currentValue
        // carries the number itself.
        QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(testCase.row->slider());
        EXPECT_EQ(slider->text(QAccessible::Value), QString::fromLatin1(testCase.spoken));
        EXPECT_DOUBLE_EQ(slider->valueInterface()->currentValue().toDouble(), testCase.expected);
    }
    // A drag still reaches every value in between.
    panel->paddingRow()->slider()->setValue(1234);
    EXPECT_DOUBLE_EQ(state.canvasPadding(), panel->paddingRow()->valueAt(1234));
    EXPECT_NE(state.canvasPadding(), std::round(state.canvasPadding()));

    // While automatic styling holds the sliders, a key moves nothing.
    QTest::mouseClick(panel->automaticToggle(), Qt::LeftButton);
    TextViewsFixture::settle();
    const double padding = state.canvasPadding();
    QTest::keyClick(panel->paddingRow()->slider(), Qt::Key_Right);
    EXPECT_DOUBLE_EQ(state.canvasPadding(), padding);
}

TEST_F(InspectorTest, RadiusAndShadowShareARowBelowThePaddingRow)
{
    // Each row's origin is mapped into its top-level window, so rows in different layouts compare
    // on one y axis.
    const auto top = [](QWidget* widget) { return widget->mapTo(widget->window(), QPoint(0, 0)).y(); };
    EXPECT_EQ(top(panel->radiusRow()), top(panel->shadowRow()));
    EXPECT_GT(top(panel->radiusRow()), top(panel->paddingRow()));
    EXPECT_LT(panel->radiusRow()->x(), panel->shadowRow()->x());
    EXPECT_EQ(panel->paddingRow()->titleLabel()->width(), 58);
}

TEST_F(InspectorTest, TooltipsNameWhatEachControlDoes)
{
    struct Case
    {
        QWidget* widget;
        QString text;
    };
    // Tile 0 is a gradient and tile 105 a solid colour, so both tooltip texts are covered. The
    // automatic toggle is expected to carry no tooltip at all.
    const Case cases[] = {
        {panel->backgroundToggle(), QStringLiteral("Enable background")},
        {panel->paddingRow()->slider(), QStringLiteral("Adjust padding")},
        {panel->radiusRow()->slider(), QStringLiteral("Adjust radius")},
        {panel->shadowRow()->slider(), QStringLiteral("Adjust shadow")},
        {panel->tile(0), QStringLiteral("Select gradient preset")},
        {panel->tile(105), QStringLiteral("Select solid color")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const AppTooltip* tooltip = AppTooltip::of(c.widget);
        ASSERT_NE(tooltip, nullptr);
        EXPECT_EQ(tooltip->text(), c.text);
        EXPECT_DOUBLE_EQ(tooltip->delay(), 0.45);
    }
    EXPECT_EQ(AppTooltip::of(panel->automaticToggle()), nullptr);
}

TEST_F(InspectorTest, SliderTitlesKeepTheLabelColourAcrossAnAppearanceChange)
{
    for (const bool dark : {true, false}) {
        // For each appearance the titles are disabled, because automatic is on at first. Their
        // Disabled colour must still equal the Active label colour rather than the faint grey set
        // just below.
        AppearancePalette appearance(dark);
        giveDisabledTextAFaintColour(dark);
        TextViewsFixture::settle();
        for (InspectorSettingRow* row : {panel->paddingRow(), panel->radiusRow(), panel->shadowRow()}) {
            const QLabel* title = row->titleLabel();
            EXPECT_FALSE(title->isEnabled());
            EXPECT_EQ(title->palette().color(QPalette::Disabled, QPalette::WindowText),
                      QApplication::palette().color(QPalette::Active, QPalette::WindowText));
        }
    }
}

TEST_F(InspectorTest, SolidTilesFillEvenlyAndGradientsRunCornerToCorner)
{
    // The solid tiles are sampled at points inside them. The gradient must be within 18 of its two
    // end colours near the top-left (8, 8) and the bottom-right (48, 48), which shows it runs
    // corner to corner.
    const QImage white = panel->tile(100)->grab().toImage();
    EXPECT_EQ(white.pixelColor(28, 28), QColor(Qt::white));
    const QImage black = panel->tile(105)->grab().toImage();
    EXPECT_EQ(black.pixelColor(14, 14), QColor(Qt::black));
    EXPECT_EQ(black.pixelColor(42, 42), QColor(Qt::black));
    const QImage gradient = panel->tile(2)->grab().toImage();
    EXPECT_TRUE(colorNear(gradient.pixelColor(8, 8), QColor::fromRgbF(0.67f, 0.30f, 0.96f), 18));
    EXPECT_TRUE(colorNear(gradient.pixelColor(48, 48), QColor::fromRgbF(0.27f, 0.79f, 0.96f), 18));
}

TEST(InspectorRenders, LightAndDark)
{
    for (const bool dark : {false, true}) {
        AppearancePalette appearance(dark);
        giveDisabledTextAFaintColour(dark);
        // Each pass builds its own fixture and panel under the palette just set. The backdrop,
        // declared after the fixture, owns the panel and deletes it before the fixture goes.
        TextViewsFixture fixture;
        fixture.state->setBackgroundEnabled(true);
        fixture.state->setSelectedBackgroundPresetID(3);
        QWidget backdrop;
        // autoFillBackground paints the backdrop in its palette's window colour, giving the grab a
        // solid ground around the panel.
        backdrop.setAutoFillBackground(true);
        auto* panel = new BackgroundInspectorPanel(*fixture.state, &backdrop);
        panel->setFixedWidth(290);
        panel->adjustSize();
        panel->move(12, 12);
        // The panel sits at (12, 12) and the backdrop is 24 larger each way, leaving a 12-point
        // margin on every side.
        backdrop.resize(panel->width() + 24, panel->height() + 24);
        backdrop.show();
        TextViewsFixture::settle();
        saveRender(backdrop.grab().toImage(), dark ? "inspector-dark" : "inspector-light");
        EXPECT_GT(panel->height(), 300);

        // The slider titles keep the normal label colour: only the group's fade dims them while
        // Automatic is on. Plain once it is off, each title's strongest pixel, faded to 0.52 over
        // the panel, is what shows while it is on.
        const QColor label = panel->palette().color(QPalette::Active, QPalette::WindowText);
        const QColor ground = panel->palette().color(QPalette::Base);
        const QList<InspectorSettingRow*> rows{panel->paddingRow(), panel->radiusRow(), panel->shadowRow()};
        // This grab is taken while automatic is still on and the next one after it is turned off,
        // so each title is measured both faded and plain.
        const QImage faded = backdrop.grab().toImage();
        fixture.state->setBackgroundAutoStyleEnabled(false);
        TextViewsFixture::settle();
        const QImage plain = backdrop.grab().toImage();
        for (InspectorSettingRow* row : rows) {
            SCOPED_TRACE(row->titleLabel()->text().toStdString());
            const QColor plainInk = strongestInk(plain, row->titleLabel(), &backdrop, ground);
            const QColor fadedInk = strongestInk(faded, row->titleLabel(), &backdrop, ground);
            EXPECT_TRUE(colorNear(plainInk, label, 48)) << plainInk.name().toStdString();
            EXPECT_GT(contrastRatio(plainInk, ground), 10.0);
            // Blending at 0.52 stands for the group's fade. White ink on a black ground would fade
            // to 0.52 per channel, luminance about 0.23, for a contrast of (0.23 + 0.05) / 0.05,
            // about 5.6, which clears 3.
            EXPECT_TRUE(colorNear(fadedInk, blended(plainInk, 0.52, ground), 6))
                << fadedInk.name().toStdString() << " " << blended(plainInk, 0.52, ground).name().toStdString();
            EXPECT_GT(contrastRatio(fadedInk, ground), 3.0);
        }
        saveRender(backdrop.grab().toImage(), dark ? "inspector-manual-dark" : "inspector-manual-light");
    }
}
