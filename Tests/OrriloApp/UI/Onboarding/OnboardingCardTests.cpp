/*
 * Checks the onboarding's smaller widgets and the pure helpers behind them: how shortcut key caps
 * are labelled, sized and pressed, how the footer button, hover style, permission row and
 * launch-at-login card look and respond, how texts insert the app name, where illustration cards
 * sit, and whether theme colours keep enough contrast. Static helpers are called directly with
 * fixed inputs. Widget tests show the widget first and poll with QTest::qWaitFor, because cap
 * pressing and button scale animate over time instead of changing at once.
 */
#include "Models/AppSettings.h"
#include "TestEnvironment.h"
#include "UI/Onboarding/DemoLoopCard.h"
#include "UI/Onboarding/FooterButton.h"
#include "UI/Onboarding/HoverButtonStyle.h"
#include "UI/Onboarding/LaunchSetupCard.h"
#include "UI/Onboarding/OnboardingFont.h"
#include "UI/Onboarding/OnboardingSwitch.h"
#include "UI/Onboarding/OnboardingTexts.h"
#include "UI/Onboarding/OnboardingTheme.h"
#include "UI/Onboarding/PermissionRow.h"
#include "UI/Onboarding/PermissionsIllustration.h"
#include "UI/Onboarding/ShortcutDisplayCard.h"

#include <QFontMetricsF>
#include <QKeySequence>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using Keys = QSet<OnboardingShortcutKey>;

TEST(ShortcutDisplayCard, EachCapShowsItsKeyHeld)
{
    const QKeyCombination shiftPrint(Qt::ShiftModifier, Qt::Key_Print);
    const QKeyCombination print(Qt::Key_Print);
    const QKeyCombination metaShiftPrint(Qt::MetaModifier | Qt::ShiftModifier, Qt::Key_Print);
    // Print has no named enumerator in the cases, so its key comes from onboardingShortcutKey and
    // is compared by value.
    const OnboardingShortcutKey printKey = onboardingShortcutKey(Qt::Key_Print);
    // Each case gives a combination, the keys held, the labels expected in order (modifiers first,
    // then the key) and one pressed flag per cap. Qt and the held keys do not match by name: Ctrl
    // is pressed by command, Meta by control and Alt by option. For example, metaShiftPrint with
    // {control, shift} held gives Meta, Shift, Print pressed as true, true, false.
    const struct
    {
        QKeyCombination keys;
        Keys held;
        QStringList labels;
        QList<bool> pressed;
    } cases[] = {
        {shiftPrint, {}, {QStringLiteral("Shift"), QStringLiteral("Print")}, {false, false}},
        {print, {}, {QStringLiteral("Print")}, {false}},
        {shiftPrint,
         {OnboardingShortcutKey::shift, printKey},
         {QStringLiteral("Shift"), QStringLiteral("Print")},
         {true, true}},
        {print, {OnboardingShortcutKey::shift, printKey}, {QStringLiteral("Print")}, {true}},
        {shiftPrint, {printKey}, {QStringLiteral("Shift"), QStringLiteral("Print")}, {false, true}},
        {metaShiftPrint,
         {OnboardingShortcutKey::control, OnboardingShortcutKey::shift},
         {QStringLiteral("Meta"), QStringLiteral("Shift"), QStringLiteral("Print")},
         {true, true, false}},
        {QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_3),
         {OnboardingShortcutKey::command, OnboardingShortcutKey::option, OnboardingShortcutKey::three},
         {QStringLiteral("Ctrl"), QStringLiteral("Alt"), QStringLiteral("3")},
         {true, true, true}},
    };
    for (const auto& testCase : cases) {
        // The trace prints the combination's portable text, so a failing case names its shortcut.
        SCOPED_TRACE(QKeySequence(testCase.keys).toString().toStdString());
        QStringList labels;
        QList<bool> pressed;
        // Only the label and pressed flag of each badge are compared here; widths are checked
        // below.
        for (const ShortcutKeyBadge& cap : ShortcutDisplayCard::caps(testCase.keys, testCase.held)) {
            labels.append(cap.label);
            pressed.append(cap.isPressed);
        }
        EXPECT_EQ(labels, testCase.labels);
        EXPECT_EQ(pressed, testCase.pressed);
        // The caps read as the shortcut's own text.
        EXPECT_EQ(labels.join(QLatin1Char('+')), OnboardingTexts::shortcutText(testCase.keys));
    }
    // Caps keep their widths, and grow to hold a key's name.
    const QList<ShortcutKeyBadge> digit = ShortcutDisplayCard::caps(QKeyCombination(Qt::Key_4), {});
    // A one-character legend fits, so the cap stays at the minimum width of 48.
    EXPECT_EQ(digit[0].width, 48);
    const QList<ShortcutKeyBadge> caps = ShortcutDisplayCard::caps(metaShiftPrint, {});
    for (const ShortcutKeyBadge& cap : caps) {
        EXPECT_GE(cap.width, 48);
        // Every cap is at least the minimum, and at least its label's advance in its own legend
        // font plus 20.
        EXPECT_GE(cap.width, QFontMetricsF(ShortcutKeyBadge::legendFont(cap.label)).horizontalAdvance(cap.label) + 20);
    }
    // Index 1 of Meta, Shift, Print is the Shift cap, whose name needs at least 58.
    EXPECT_GE(caps[1].width, 58);
    EXPECT_EQ(OnboardingTexts::shortcutCaption(OnboardingShortcutCombo::fullScreen),
              QStringLiteral("Capture entire screen"));
}

TEST(ShortcutDisplayCard, IsAlways286WideAndAnimatesCapsBetweenRaisedAndPressed)
{
    // No keys are held at first, so every cap starts raised.
    ShortcutDisplayCard card(OnboardingShortcutCombo::fullScreen, QKeyCombination(Qt::ShiftModifier, Qt::Key_Print),
                             {});
    EXPECT_EQ(card.sizeHint().width(), 286);
    card.show();
    card.setPressedKeys({OnboardingShortcutKey::shift});
    // Holding Shift animates cap 0 towards 1; the wait fails after two seconds if it never
    // arrives.
    EXPECT_TRUE(QTest::qWaitFor([&] { return card.pressedProgress(0) == 1.0; }, 2000));
    // Print is not held, so cap 1 must not move at all.
    EXPECT_EQ(card.pressedProgress(1), 0.0);

    // appearance maps progress to a look: 0 is raised, 1 is pressed. Only these two ends are
    // checked.
    const ShortcutKeyBadge::Appearance raised = ShortcutKeyBadge::appearance(0);
    EXPECT_EQ(raised.fill, QColor(Qt::white));
    EXPECT_DOUBLE_EQ(raised.shadowOpacity, 0.06);
    EXPECT_DOUBLE_EQ(raised.shadowOffset, 4);
    EXPECT_DOUBLE_EQ(raised.scale, 1);
    const ShortcutKeyBadge::Appearance pressed = ShortcutKeyBadge::appearance(1);
    EXPECT_EQ(pressed.fill, OnboardingTheme::surfaceMuted());
    EXPECT_DOUBLE_EQ(pressed.shadowOpacity, 0.02);
    EXPECT_DOUBLE_EQ(pressed.shadowOffset, 1);
    EXPECT_DOUBLE_EQ(pressed.scale, 0.97);
    // Sink is checked only at the pressed end.
    EXPECT_DOUBLE_EQ(pressed.sink, 1);
}

TEST(FooterButton, Is40HighTitlePlus40WideAndIgnoresClicksWhenDisabled)
{
    int runs = 0;
    // The third field is false, so the button starts disabled and the click below must not run the
    // action.
    FooterButton button({QStringLiteral("Continue"), OrriloOnboardingButtonKind::primary, false, [&] { ++runs; }});
    button.resize(button.sizeHint());
    button.show();
    EXPECT_EQ(button.sizeHint().height(), 40);
    const qreal title =
        QFontMetricsF(OnboardingFont::system(15, QFont::Medium)).horizontalAdvance(QStringLiteral("Continue"));
    // Width is the title's advance in the 15-point medium system font plus 40, rounded up. An
    // advance of 61.3 gives 102.
    EXPECT_EQ(button.sizeHint().width(), qCeil(title + 40));
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(runs, 0);

    // setAction swaps in an enabled action on the same widget.
    button.setAction({QStringLiteral("Continue"), OrriloOnboardingButtonKind::primary, true, [&] { ++runs; }});
    QTest::mousePress(&button, Qt::LeftButton);
    // Pressing alone shrinks the button to pressedScale; the action has not run yet.
    EXPECT_TRUE(QTest::qWaitFor([&] { return button.currentScale() == HoverButtonStyle::pressedScale; }, 2000));
    QTest::mouseRelease(&button, Qt::LeftButton);
    // The action runs once, on release.
    EXPECT_EQ(runs, 1);
    // After release the scale animates back to 1.
    EXPECT_TRUE(QTest::qWaitFor([&] { return button.currentScale() == 1.0; }, 2000));
}

TEST(HoverButtonStyle, OnlyAFilledButtonChangesUnderThePointer)
{
    const HoverButtonStyle primary{OrriloOnboardingButtonKind::primary};
    const HoverButtonStyle secondary{OrriloOnboardingButtonKind::secondary};
    // Under the pointer the primary fill goes from the text colour to black; the secondary fill
    // stays the same.
    EXPECT_EQ(primary.hoverFill(false), OnboardingTheme::textPrimary());
    EXPECT_EQ(primary.hoverFill(true), QColor(Qt::black));
    EXPECT_EQ(secondary.hoverFill(false), secondary.hoverFill(true));
    EXPECT_EQ(primary.titleColor(), QColor(Qt::white));
    EXPECT_EQ(secondary.titleColor(), OnboardingTheme::textPrimary());
    EXPECT_EQ(secondary.outline(), OnboardingTheme::border());
    // A primary button's outline is fully transparent, so only secondary buttons show a border.
    EXPECT_EQ(primary.outline().alpha(), 0);
    // The false state draws at 0.45 opacity.
    EXPECT_DOUBLE_EQ(HoverButtonStyle::opacity(false), 0.45);
}

TEST(PermissionRow, ShowsItsStateTruncatesLongTextsAndKeepsItsButtonAtTheEnd)
{
    EXPECT_EQ(PermissionRow::status(true).text, QStringLiteral("Enabled"));
    EXPECT_EQ(PermissionRow::status(true).symbolName, QStringLiteral("checkmark.circle.fill"));
    EXPECT_TRUE(PermissionRow::status(true).isSuccess);
    EXPECT_EQ(PermissionRow::status(false).text, QStringLiteral("Not enabled"));
    EXPECT_EQ(PermissionRow::status(false).symbolName, QStringLiteral("xmark.circle.fill"));

    int clicks = 0;
    // The description is 60 words of "word" separated by single spaces, far too long for two lines
    // at 384 wide.
    PermissionRow row({QStringLiteral("record.circle"), QStringLiteral("Screen Recording"),
                       QStringLiteral("word ").repeated(60).trimmed(), true, QStringLiteral("Turn Off"),
                       [&] { ++clicks; }});
    // The row is sized through heightForWidth, so its height matches the wrapped text.
    row.resize(384, row.heightForWidth(384));
    row.show();
    const QStringList lines = row.descriptionLines();
    // The description is cut to two lines, the second ending in an ellipsis.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("\u2026")));
    // QRect::right() is left plus width minus 1, so this puts the button's end 14 pixels in from
    // the row's right edge.
    EXPECT_EQ(row.button()->geometry().right(), 384 - 14 - 1);

    // Short texts: the button still sits at the trailing edge, and it works in either state.
    row.setInputs({QStringLiteral("desktopcomputer"), QStringLiteral("A"), QStringLiteral("B"), false,
                   QStringLiteral("Turn On"), [&] { ++clicks; }});
    // A short description stays on one line with nothing cut.
    EXPECT_EQ(row.descriptionLines(), QStringList{QStringLiteral("B")});
    EXPECT_EQ(row.button()->geometry().right(), 384 - 14 - 1);
    // The row now shows the ungranted state, and its button still runs the action.
    QTest::mouseClick(row.button(), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST(LaunchSetupCard, WritesTheSettingAtEachFlipAndNamesTheApp)
{
    TestEnvironment environment;
    // The settings read and write a named suite inside the test environment.
    AppSettings settings(*UserDefaults::suite(QStringLiteral("onboarding.launch")), std::nullopt,
                         MainBundle(QStringLiteral("/opt/orrilo"), QStringLiteral("/opt/orrilo/orrilo"), {}));
    // The spy counts launchAtLoginChanged signals: three clicks should give three writes.
    QSignalSpy writes(&settings, &AppSettings::launchAtLoginChanged);
    // The card reads the switch state and writes it back only through this getter and setter.
    LaunchSetupCard card({[&] { return settings.launchAtLogin(); }, [&](bool on) { settings.setLaunchAtLogin(on); }},
                         QString());
    card.resize(260, card.heightForWidth(260));
    card.show();
    // The setting starts off, so the switch starts unchecked.
    EXPECT_FALSE(card.toggle()->isChecked());
    QTest::mouseClick(card.toggle(), Qt::LeftButton);
    EXPECT_TRUE(settings.launchAtLogin());
    QTest::mouseClick(card.toggle(), Qt::LeftButton);
    EXPECT_FALSE(settings.launchAtLogin());
    QTest::mouseClick(card.toggle(), Qt::LeftButton);
    EXPECT_EQ(writes.size(), 3);
    EXPECT_TRUE(card.toggle()->isChecked());
    // An empty name leaves the two pieces of the sentence meeting.
    EXPECT_EQ(card.descriptionText(), QStringLiteral("Keep  ready whenever you log in."));
}

TEST(OnboardingTexts, PutTheAppNameInAsItIs)
{
    // The name contains %1 and %2. If a text passed it through placeholder substitution, these
    // would be replaced, so the expected strings keep them as written.
    const QString name = QStringLiteral("Shots %1 & %2");
    EXPECT_EQ(OnboardingTexts::welcomeTitle(name), QStringLiteral("Welcome to Shots %1 & %2"));
    EXPECT_EQ(OnboardingTexts::permissionsTitle(name), QStringLiteral("Shots %1 & %2 needs a couple permissions"));
    // The sentence names the given shortcuts in the order they are passed.
    EXPECT_EQ(OnboardingTexts::stillWaiting(
                  name, {QKeyCombination(Qt::ShiftModifier, Qt::Key_Print), QKeyCombination(Qt::Key_Print)}),
              QStringLiteral("Still waiting. Use Shift+Print or Print, then Shots %1 & %2 will pick it up."));
    // With no shortcuts given, it falls back to Print first, then Shift+Print.
    EXPECT_EQ(OnboardingTexts::stillWaiting(name, {}),
              QStringLiteral("Still waiting. Use Print or Shift+Print, then Shots %1 & %2 will pick it up."));
    // The folder-access row: the Desktop in its own words, another folder by its name.
    EXPECT_EQ(OnboardingTexts::desktopFolderTitle(QString()), QStringLiteral("Desktop Folder Access"));
    // An empty folder name means the Desktop wording.
    EXPECT_EQ(OnboardingTexts::desktopFolderDescription(name, QString()),
              QStringLiteral("Allows Shots %1 & %2 to save screenshots to your desktop."));
    // A named folder is titled by its name followed by "Folder".
    EXPECT_EQ(OnboardingTexts::desktopFolderTitle(QStringLiteral("Screenshots")), QStringLiteral("Screenshots Folder"));
    EXPECT_EQ(OnboardingTexts::desktopFolderDescription(name, QStringLiteral("Screenshots")),
              QStringLiteral("Allows Shots %1 & %2 to save screenshots to this folder."));
    // The body keeps its blank line and two line breaks.
    EXPECT_EQ(OnboardingTexts::demoBody(QStringLiteral("Orrilo")),
              QStringLiteral("Orrilo keeps your screenshots visible so you can copy, rename, share, or delete them "
                             "instantly.\n\nNo digging through folders.\nNo disappearing previews."));
}

TEST(OnboardingIllustrations, CardsOverhangTheirScreensAsDrawn)
{
    // The illustration's size drives every rectangle below; each one is derived from it.
    const QSizeF demo(530, 245);
    const QRectF screen = DemoLoopCard::screenRect(demo);
    const QRectF island = DemoLoopCard::islandCardRect(demo);
    // The island card sticks out 28 to the right of the screen and 14 below it.
    EXPECT_DOUBLE_EQ(island.right() - screen.right(), 28);
    EXPECT_DOUBLE_EQ(island.bottom() - screen.bottom(), 14);
    // Thumbnail 1 sits 2 lower than thumbnail 0, and thumbnail 3 shares thumbnail 1's top.
    EXPECT_DOUBLE_EQ(DemoLoopCard::thumbnailRect(demo, 1).top() - DemoLoopCard::thumbnailRect(demo, 0).top(), 2);
    EXPECT_DOUBLE_EQ(DemoLoopCard::thumbnailRect(demo, 3).top(), DemoLoopCard::thumbnailRect(demo, 1).top());
    // The first thumbnail lines up with the screen's left edge.
    EXPECT_DOUBLE_EQ(DemoLoopCard::thumbnailRect(demo, 0).left(), screen.left());

    const QSizeF permissions(260, 286);
    const QRectF window = PermissionsIllustration::windowRect(permissions);
    const QRectF card = PermissionsIllustration::cardRect(permissions);
    // The card overhangs the window by 14 on the right and 18 at the bottom.
    EXPECT_DOUBLE_EQ(card.right() - window.right(), 14);
    EXPECT_DOUBLE_EQ(card.bottom() - window.bottom(), 18);
    // Even with the overhang, the card stays inside the illustration's own bounds.
    EXPECT_TRUE(QRectF(QPointF(0, 0), permissions).contains(card));
}

namespace {

// WCAG 2's contrast ratio of two opaque colours.
double contrast(const QColor& a, const QColor& b)
{
    // Relative luminance weights the linearised red, green and blue channels by 0.2126, 0.7152 and
    // 0.0722.
    const auto luminance = [](const QColor& color) {
        const auto channel = [](double value) {
            // Linearises an sRGB channel: values up to 0.03928 scale linearly, values above follow
            // the 2.4 power curve. 1.0 stays 1.0.
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
    };
    // Order does not matter, because the lighter luminance always goes on top. White against black
    // gives (1 + 0.05) / (0 + 0.05) = 21, and equal colours give 1.
    const double lighter = std::max(luminance(a), luminance(b));
    const double darker = std::min(luminance(a), luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

} // namespace

// Every text colour of the onboarding, the helper grey and the green of "Enabled" among them, reads
// at 4.5:1 at least on every surface it is drawn on.
TEST(OnboardingTheme, EveryTextReadsAtFourAndAHalfToOneOnEverySurface)
{
    // Each text colour carries a name, so a failure can report which one it was.
    const struct
    {
        const char* name;
        QColor color;
    } texts[] = {{"primary", OnboardingTheme::textPrimary()},
                 {"body", OnboardingTheme::textBody()},
                 {"helper", OnboardingTheme::textHelper()},
                 {"success", OnboardingTheme::success()}};
    for (const auto& text : texts) {
        for (const QColor& surface :
             {OnboardingTheme::surface(), OnboardingTheme::surfaceMuted(), OnboardingTheme::surfaceRaised()}) {
            // The failure message names the text colour and the surface's hex value.
            EXPECT_GE(contrast(text.color, surface), 4.5) << text.name << " on " << surface.name().toStdString();
        }
    }
}
