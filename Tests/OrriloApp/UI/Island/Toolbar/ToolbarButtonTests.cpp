/*
 * Tests the toolbar's icon button, close button and hover pill in two ways: through their static
 * look functions, and through real pointer events in a shown window. ButtonHost owns a window with
 * a margin and a PointerDriver bound to it. It records each hover and press callback as a Report
 * and counts actions. Tests place the button at (40, 30), show the window, then clear the reports
 * that showing produced before they drive the pointer. Case tables pair inputs with the expected
 * colour, opacity and scale, and SCOPED_TRACE names the failing case.
 */
#include "PointerDriver.h"
#include "UI/Island/IslandThemeTokens.h"
#include "UI/Island/Toolbar/CloseToolbarButton.h"
#include "UI/Island/Toolbar/IslandToolbarIconButton.h"
#include "UI/Island/Toolbar/ToolbarHoverPill.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QtMath>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// One callback as it was received: which callback fired, for which control, and the bool it
// passed. The defaulted == lets whole vectors of reports be compared in one EXPECT_EQ.
struct Report
{
    const char* kind;
    ToolbarControlID control;
    bool value;
    bool operator==(const Report&) const = default;
};

// Lets gtest print a mismatched Report readably; the control ID is printed as its underlying
// number.
std::ostream& operator<<(std::ostream& stream, const Report& report)
{
    return stream << report.kind << "(" << int(report.control) << ", " << report.value << ")";
}

// Returns the colour with its alpha replaced, to build expected colours; for example, the disabled
// expectation below gets 200/255 × 0.45 ≈ 0.353.
QColor opaque(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// A control in a window of its own, with a margin around it to move the pointer to.
struct ButtonHost
{
    // Before the window: a control still reports its hover ending while the window closing hides it.
    std::vector<Report> reports;
    // Number of times the button's action callback ran.
    int actions = 0;
    QWidget window;
    // Built from the window, which member order constructs first.
    PointerDriver pointer{&window};

    // The 120 × 80 window leaves room around a 24-point control at (40, 30), so (5, 5) is outside
    // it.
    ButtonHost() { window.resize(120, 80); }

    // Waits until the window is exposed so pointer events reach its widgets; a failure is recorded
    // but the test goes on.
    void show()
    {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Trash-control inputs whose callbacks append to reports and count actions. They capture this,
    // so the button must not outlive the host; a button parented to the window is deleted with it.
    IslandToolbarIconButton::Inputs iconInputs(bool enabled, bool destructive = false)
    {
        IslandToolbarIconButton::Inputs inputs;
        inputs.controlID = ToolbarControlID::trash;
        inputs.symbol = QStringLiteral("trash");
        inputs.helpText = QStringLiteral("Delete");
        inputs.enabled = enabled;
        inputs.isDestructive = destructive;
        inputs.iconSize = 16;
        inputs.controlSize = 24;
        // The base opacity is below the idle floor, so the floor decides the resting opacity.
        inputs.baseOpacity = 0.84;
        inputs.idleOpacityFloor = 0.9;
        inputs.idleColor = QColor(Qt::black);
        inputs.disabledColor = QColor(Qt::gray);
        inputs.hoverScale = 1.035;
        inputs.onHoverChanged = [this](ToolbarControlID id, bool value) { reports.push_back({"hover", id, value}); };
        inputs.onPressChanged = [this](ToolbarControlID id, bool value) { reports.push_back({"press", id, value}); };
        inputs.action = [this] { ++actions; };
        return inputs;
    }
};

} // namespace

TEST(IslandToolbarIconButton, LooksFollowEnabledDestructiveHoverAndPress)
{
    IslandToolbarIconButton::Inputs inputs;
    inputs.baseOpacity = 0.84;
    inputs.idleOpacityFloor = 0.92;
    inputs.idleColor = QColor(10, 20, 30);
    inputs.disabledColor = QColor(100, 110, 120, 200);
    inputs.hoverScale = 1.035;
    const QColor red = IslandToolbarIconButton::systemRed();
    // The disabled colour keeps its RGB and its own alpha 200/255 is multiplied by 0.45.
    const QColor disabled = opaque(QColor(100, 110, 120), 200 / 255.0 * 0.45);
    const struct
    {
        const char* name;
        bool enabled;
        bool destructive;
        bool hovering;
        bool pressed;
        QColor foreground;
        double opacity;
        double scale;
    } cases[] = {
        // At rest the floor wins over a lower base opacity.
        {"rest", true, false, false, false, QColor(10, 20, 30), 0.92, 1.0},
        {"hovered", true, false, true, false, QColor(10, 20, 30), 1.0, 1.035},
        {"pressed", true, false, false, true, QColor(10, 20, 30), 1.0, 0.97},
        {"pressed while hovered", true, false, true, true, QColor(10, 20, 30), 1.0, 0.97},
        {"destructive at rest", true, true, false, false, QColor(10, 20, 30), 0.92, 1.0},
        {"destructive hovered", true, true, true, false, opaque(red, 0.94), 1.0, 1.035},
        {"destructive pressed", true, true, false, true, opaque(red, 0.94), 1.0, 0.97},
        {"disabled", false, false, false, false, disabled, 0.45, 1.0},
        {"disabled destructive", false, true, false, false, disabled, 0.45, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        inputs.enabled = c.enabled;
        inputs.isDestructive = c.destructive;
        const QColor foreground = IslandToolbarIconButton::foreground(inputs, c.hovering, c.pressed);
        // rgb() leaves alpha out, so alpha is compared separately, with a tolerance for rounding.
        EXPECT_EQ(foreground.rgb(), c.foreground.rgb());
        EXPECT_NEAR(foreground.alphaF(), c.foreground.alphaF(), 0.005);
        EXPECT_DOUBLE_EQ(IslandToolbarIconButton::buttonOpacity(inputs, c.hovering, c.pressed), c.opacity);
        EXPECT_DOUBLE_EQ(IslandToolbarIconButton::scale(inputs, c.hovering, c.pressed), c.scale);
    }

    // Without colours of its own the control takes the desktop's text colours.
    inputs.idleColor.reset();
    // With both optional colours unset, foreground falls back to the application palette.
    inputs.disabledColor.reset();
    inputs.enabled = true;
    EXPECT_EQ(IslandToolbarIconButton::foreground(inputs, false, false),
              QApplication::palette().color(QPalette::Active, QPalette::WindowText));
    inputs.enabled = false;
    // The disabled fallback is the palette's disabled text alpha times the same 0.45.
    EXPECT_NEAR(IslandToolbarIconButton::foreground(inputs, false, false).alphaF(),
                QApplication::palette().color(QPalette::Disabled, QPalette::WindowText).alphaF() * 0.45, 0.005);
}

// A full click gives exactly four reports in order: hover on, press on, press off, hover off. It
// acts once, and the button never takes keyboard focus.
TEST(IslandToolbarIconButton, ReportsHoverAndOnePressPerPressAndActsOnAClick)
{
    ButtonHost host;
    auto* button = new IslandToolbarIconButton(host.iconInputs(true), &host.window);
    button->move(40, 30);
    host.show();
    host.reports.clear();

    host.pointer.moveToCentreOf(button);
    EXPECT_TRUE(button->isHovering());
    const QPoint centre = host.pointer.centreOf(button);
    host.pointer.press(centre);
    EXPECT_TRUE(button->isPressed());
    // Movements while held report nothing more.
    host.pointer.moveTo(centre + QPoint(3, 2));
    host.pointer.moveTo(centre + QPoint(-2, 4));
    host.pointer.release(centre);
    // (5, 5) lies in the window's margin, so this ends the hover.
    host.pointer.moveTo(QPoint(5, 5));
    EXPECT_EQ(host.reports, (std::vector<Report>{{"hover", ToolbarControlID::trash, true},
                                                 {"press", ToolbarControlID::trash, true},
                                                 {"press", ToolbarControlID::trash, false},
                                                 {"hover", ToolbarControlID::trash, false}}));
    EXPECT_EQ(host.actions, 1);

    // A press released outside the control ends the press without acting.
    host.reports.clear();
    // The pointer is back over the button, so the next press starts as hovered.
    host.pointer.moveTo(centre);
    host.pointer.press(centre);
    host.pointer.moveTo(QPoint(5, 5));
    host.pointer.release(QPoint(5, 5));
    EXPECT_EQ(host.actions, 1);
    EXPECT_FALSE(button->isPressed());
    // Only the press ending is looked for, because leaving also reports a hover ending.
    EXPECT_NE(std::find(host.reports.begin(), host.reports.end(), Report{"press", ToolbarControlID::trash, false}),
              host.reports.end());
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
}

// A disabled control under a click reports only a hover ending and stays at scale 1.0 and opacity
// 0.45.
TEST(IslandToolbarIconButton, ADisabledControlReportsNoHoverNoPressAndDoesNotAct)
{
    ButtonHost host;
    auto* button = new IslandToolbarIconButton(host.iconInputs(false), &host.window);
    button->move(40, 30);
    host.show();
    host.reports.clear();

    const QPoint centre = host.pointer.centreOf(button);
    host.pointer.moveTo(centre);
    host.pointer.press(centre);
    host.pointer.release(centre);
    EXPECT_EQ(host.actions, 0);
    EXPECT_FALSE(button->isHovering());
    EXPECT_FALSE(button->isPressed());
    // The hover is reported as not hovering; no press is reported at all.
    EXPECT_EQ(host.reports, (std::vector<Report>{{"hover", ToolbarControlID::trash, false}}));
    EXPECT_DOUBLE_EQ(button->look().scale, 1.0);
    EXPECT_DOUBLE_EQ(button->look().opacity, 0.45);
}

// Changing the inputs to disabled while hovered and pressed reports the hover ending, then the
// press ending, from setInputs itself.
TEST(IslandToolbarIconButton, TurningDisabledWhileHoveredAndPressedReportsBothEndsAtOnce)
{
    ButtonHost host;
    auto* button = new IslandToolbarIconButton(host.iconInputs(true, true), &host.window);
    button->move(40, 30);
    host.show();
    const QPoint centre = host.pointer.centreOf(button);
    host.pointer.moveTo(centre);
    host.pointer.press(centre);
    // While a destructive control is pressed, its glyph turns red.
    EXPECT_EQ(button->look().glyph.rgb(), IslandToolbarIconButton::systemRed().rgb());
    host.reports.clear();

    button->setInputs(host.iconInputs(false, true));
    EXPECT_EQ(host.reports, (std::vector<Report>{{"hover", ToolbarControlID::trash, false},
                                                 {"press", ToolbarControlID::trash, false}}));
    EXPECT_FALSE(button->isHovering());
    EXPECT_FALSE(button->isPressed());
    // The release that follows neither acts nor reports.
    host.pointer.release(centre);
    EXPECT_EQ(host.actions, 0);
    // The release added nothing beyond the two reports from setInputs.
    EXPECT_EQ(host.reports.size(), 2u);
}

// The glyph is 0.72 of the control size with a floor of 11: 16 gives 11.52, 10 gives 7.2, raised
// to 11. Sweeps are negative for clockwise, as QPainter arcs count positive angles
// counter-clockwise.
TEST(CloseToolbarButton, GlyphLooksAndCountdownRing)
{
    CloseToolbarButton::Inputs inputs;
    inputs.baseOpacity = 0.84;
    inputs.hoverScale = 1.03;
    // The glyph never gets smaller than 11 points.
    EXPECT_DOUBLE_EQ(CloseToolbarButton::glyphSize(16), 11.52);
    EXPECT_DOUBLE_EQ(CloseToolbarButton::glyphSize(18), 18 * 0.72);
    EXPECT_DOUBLE_EQ(CloseToolbarButton::glyphSize(10), 11);

    const struct
    {
        bool hovering;
        bool pressed;
        CloseToolbarButton::Look look;
    } cases[] = {
        // At full strength at rest too: fainter, the thin cross reads under 3:1 on the light glass.
        {false, false, {1.0, 1.0, 1.0}},
        {true, false, {1.03, 1.0, 1.0}},
        {false, true, {0.97, 1.0, 1.0}},
        {true, true, {0.97, 1.0, 1.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hovering << c.pressed);
        // The first field of Look follows the scale rules (press 0.97 over hover 1.03); the other
        // two stay 1 in every case.
        EXPECT_EQ(CloseToolbarButton::lookFor(inputs, c.hovering, c.pressed), c.look);
    }

    // The ring is inset 2 points on each side of a 24-point square.
    EXPECT_EQ(CloseToolbarButton::ringRect(24), QRectF(2, 2, 20, 20));
    // Clockwise from 3 o'clock; a sliver stays at 0.
    EXPECT_DOUBLE_EQ(CloseToolbarButton::ringSweepDegrees(1), -360);
    EXPECT_DOUBLE_EQ(CloseToolbarButton::ringSweepDegrees(0.25), -90);
    // Progress 0 or below is floored at a thousandth of a turn, -0.36 degrees, so a dot stays
    // visible.
    EXPECT_DOUBLE_EQ(CloseToolbarButton::ringSweepDegrees(0), -0.36);
    EXPECT_DOUBLE_EQ(CloseToolbarButton::ringSweepDegrees(-1), -0.36);
}

// Renders a 64-point close button and samples the ring to check which part of it is drawn.
TEST(CloseToolbarButton, DrawsTheRingClockwiseFromThreeOClockOnlyWhileShown)
{
    CloseToolbarButton::Inputs inputs;
    inputs.controlSize = 64;
    inputs.iconSize = 16;
    inputs.baseOpacity = 1;
    inputs.glyphColor = Qt::black;
    inputs.showDismissProgress = true;
    inputs.dismissProgress = 0.25;
    CloseToolbarButton button(inputs);

    auto ringAlpha = [&](double degreesClockwise) {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        button.render(&image);
        // The ring's midline radius is (64 - 4) / 2 = 30, matching the 2-point inset of ringRect.
        const double radius = (64 - 4) / 2.0;
        const double angle = qDegreesToRadians(degreesClockwise);
        // Image y grows downward, so a positive angle here is clockwise on screen; 45 degrees
        // lands near (53, 53), between 3 and 6 o'clock.
        const QPoint point(qRound(32 + radius * std::cos(angle)), qRound(32 + radius * std::sin(angle)));
        // Adds the alpha of four pixels around the point, so a thin antialiased stroke still
        // counts if it falls on a neighbour.
        return qAlpha(image.pixel(point.x() - 1, point.y() - 1)) + qAlpha(image.pixel(point))
               + qAlpha(image.pixel(point.x() - 1, point.y())) + qAlpha(image.pixel(point.x(), point.y() - 1));
    };
    // A quarter left: the arc from 3 o'clock down to 6 o'clock.
    EXPECT_GT(ringAlpha(45), 0);
    EXPECT_EQ(ringAlpha(-45), 0);
    EXPECT_EQ(ringAlpha(135), 0);

    // At 0 a dot stays at 3 o'clock.
    inputs.dismissProgress = 0;
    button.setInputs(inputs);
    EXPECT_GT(ringAlpha(0), 0);
    EXPECT_EQ(ringAlpha(45), 0);

    inputs.dismissProgress = 1;
    inputs.showDismissProgress = false;
    button.setInputs(inputs);
    // With the ring hidden, nothing is drawn at any compass point, even at full progress.
    EXPECT_EQ(ringAlpha(0) + ringAlpha(90) + ringAlpha(180) + ringAlpha(270), 0);
}

// The close button has no enabled input; one click closes, and its accessible name comes from the
// help text.
TEST(CloseToolbarButton, IsAlwaysUsableAndClosesOnAClick)
{
    ButtonHost host;
    int closes = 0;
    CloseToolbarButton::Inputs inputs;
    inputs.controlSize = 24;
    inputs.helpText = QStringLiteral("Close");
    // These lambdas capture closes and host by reference; both live longer than the button, which
    // the window deletes.
    inputs.onClose = [&] { ++closes; };
    inputs.onHoverChanged = [&](ToolbarControlID id, bool value) { host.reports.push_back({"hover", id, value}); };
    inputs.onPressChanged = [&](ToolbarControlID id, bool value) { host.reports.push_back({"press", id, value}); };
    auto* button = new CloseToolbarButton(inputs, &host.window);
    button->move(40, 30);
    host.show();
    EXPECT_EQ(button->size(), QSize(24, 24));
    // A click in a corner of the square counts, where the glyph leaves the square empty.
    host.pointer.click(host.pointer.inWindow(button, QPointF(1, 1)));
    EXPECT_EQ(closes, 1);
    // Only the first report is checked; it is the hover starting on the close control.
    EXPECT_EQ(host.reports.front(), (Report{"hover", ToolbarControlID::close, true}));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Close"));
}

TEST(ToolbarHoverPill, IsEightPointsWiderThanItsControlAndStrongerWhilePressed)
{
    const QRectF control(10, 3, 24, 24);
    // The frame grows 4 points on each side and keeps the control's height: (10, 3, 24, 24)
    // becomes (6, 3, 32, 24).
    EXPECT_EQ(ToolbarHoverPill::frameAround(control), QRectF(6, 3, 32, 24));
    const ToolbarHoverPill::Look hovered = ToolbarHoverPill::lookFor(control, false, 1.0);
    EXPECT_DOUBLE_EQ(hovered.fillOpacity, 0.10);
    EXPECT_DOUBLE_EQ(hovered.strokeOpacity, 0.14);
    // Pressed raises the fill from 0.10 to 0.16 and the stroke from 0.14 to 0.22.
    const ToolbarHoverPill::Look pressed = ToolbarHoverPill::lookFor(control, true, 1.0);
    EXPECT_DOUBLE_EQ(pressed.fillOpacity, 0.16);
    EXPECT_DOUBLE_EQ(pressed.strokeOpacity, 0.22);
}
