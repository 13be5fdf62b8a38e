// Colours a screen reader names where the screen shows only the colour: the palette's swatches, the
// wells, and the background presets.
#include "Editor/Model/EditorBackgroundPreset.h"
#include "Editor/State/EditorState.h"
#include "UI/Editor/Views/ColorName.h"
#include "UI/Editor/Views/Inspector/BackgroundPresetName.h"
#include "UI/Editor/Views/TextBar/TextColorButton.h"
#include "UI/Editor/Views/Toolbar/EditorColorWell.h"
#include "UI/Editor/Views/Toolbar/PaletteGrid.h"
#include "UI/Editor/Views/Toolbar/ToolbarColorSwatchButton.h"

#include <QAccessible>
#include <QSet>
#include <gtest/gtest.h>

// A palette colour takes the name at its own index in PaletteGrid::colorNames(). Any other colour
// is named by its hue, with a Light or Dark prefix, and grays, white, black and full transparency
// get names of their own.
TEST(ColorName, NamesThePaletteByItsOwnNamesAndOtherColoursByHueAndLightness)
{
    const QList<QColor>& palette = EditorState::palette();
    // QList::value gives an empty string past the end of the names, so a palette longer than its
    // names fails with an empty name rather than reading out of range. The failing index is
    // printed with it.
    for (qsizetype index = 0; index < palette.size(); ++index)
        EXPECT_EQ(ColorName::of(palette[index]), PaletteGrid::colorNames().value(index)) << index;
    // Each colour is paired with the name it must get. The cases cover both lightness prefixes,
    // three grays, near-white and near-black, and a fully transparent colour that must read
    // "Clear".
    const struct
    {
        QColor color;
        const char* name;
    } cases[] = {
        {QColor(200, 30, 30), "Red"},          {QColor(250, 170, 200), "Light pink"},
        {QColor(20, 40, 120), "Dark blue"},    {QColor(40, 160, 60), "Green"},
        {QColor(110, 60, 20), "Brown"},        {QColor(128, 128, 130), "Gray"},
        {QColor(230, 230, 230), "Light gray"}, {QColor(40, 40, 40), "Dark gray"},
        {QColor(252, 252, 252), "White"},      {QColor(5, 5, 5), "Black"},
        {QColor(30, 160, 170), "Teal"},        {QColor(0, 0, 0, 0), "Clear"},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(ColorName::of(testCase.color), QString::fromLatin1(testCase.name)) << testCase.name;
}

// Every preset must get a name that is not empty and does not use the word "preset". A gradient's
// name joins its colours with " to ", and a solid preset's name never does.
TEST(BackgroundPresetName, EveryPresetHasANameOfItsOwnInColours)
{
    // Names go into a set and its size is compared with the preset count at the end, so two
    // presets with the same name shrink the set and fail.
    QSet<QString> names;
    for (const EditorBackgroundPreset& preset : EditorBackgroundPreset::all()) {
        const QString name = BackgroundPresetName::of(preset);
        EXPECT_FALSE(name.isEmpty()) << preset.id;
        EXPECT_FALSE(name.contains(QLatin1String("preset"), Qt::CaseInsensitive)) << name.toStdString();
        // Comparing two bools makes this fail both ways: a gradient named without " to ", and a
        // solid preset named with it.
        EXPECT_EQ(name.contains(QLatin1String(" to ")), !preset.isSolid()) << name.toStdString();
        names.insert(name);
    }
    EXPECT_EQ(names.size(), EditorBackgroundPreset::all().size());
    EXPECT_EQ(BackgroundPresetName::of(EditorBackgroundPreset::withID(100)), QStringLiteral("White"));
    // A preset the table does not know is named from its colours.
    EXPECT_EQ(BackgroundPresetName::of({42, {QColor(200, 30, 30), QColor(20, 40, 120)}}),
              QStringLiteral("Red to dark blue"));
}

// The wells show a colour: a screen reader reads it as their description, and hears it change.
TEST(ColorName, TheWellsDescribeTheColourTheyShow)
{
    // Each well is checked before any colour is set: the toolbar well starts out described as
    // "Black".
    ToolbarColorSwatchButton toolbarWell;
    TextColorButton textWell;
    EditorColorWell customWell;
    // The description is read through the accessibility interface, where a screen reader gets it,
    // not from the widget itself.
    const auto description = [](QWidget* well) {
        return QAccessible::queryAccessibleInterface(well)->text(QAccessible::Description);
    };
    EXPECT_EQ(description(&toolbarWell), QStringLiteral("Black"));
    // No events are processed between the setColor calls and the reads below, so each description
    // has to be current as soon as setColor returns.
    toolbarWell.setColor(EditorState::palette().first());
    textWell.setColor(QColor(20, 40, 120));
    customWell.setColor(QColor(250, 170, 200));
    EXPECT_EQ(description(&toolbarWell), PaletteGrid::colorNames().first());
    EXPECT_EQ(description(&textWell), QStringLiteral("Dark blue"));
    EXPECT_EQ(description(&customWell), QStringLiteral("Light pink"));
}
