/*
 * Turns a colour into words by checking cases in turn: an invalid or fully transparent colour is
 * "Clear"; an exact RGB match with the editor palette takes that entry's name by index; a colour
 * of low chroma is named by a five-step grey ladder; any other colour gets a hue name with
 * "Light", "Dark" or "Brown" chosen by its lightness. Apart from the fully transparent check,
 * alpha plays no part, because `rgb()` drops it.
 */
#include "UI/Editor/Views/ColorName.h"

#include "Editor/State/EditorState.h"
#include "UI/Editor/Views/Toolbar/PaletteGrid.h"

#include <algorithm>

namespace {

// Returns the first entry whose end is at or above the hue, so 200 passes "teal" (195) and lands
// on "blue" (255). Red appears at both ends because hue wraps around at 360.
QString hueName(int hue)
{
    // Degrees where each name ends.
    static const struct
    {
        int end;
        const char* name;
    } hues[] = {{14, "red"},   {44, "orange"},  {68, "yellow"},   {160, "green"}, {195, "teal"},
                {255, "blue"}, {285, "purple"}, {330, "magenta"}, {346, "pink"},  {360, "red"}};
    for (const auto& range : hues)
        if (hue <= range.end)
            return QString::fromLatin1(range.name);
    return QStringLiteral("red");
}

QString capitalized(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace

namespace ColorName {

QString of(const QColor& color)
{
    if (!color.isValid() || color.alpha() == 0)
        return QStringLiteral("Clear");
    const QColor opaque = color.toRgb();
    const QList<QColor>& palette = EditorState::palette();
    // Compares RGB without alpha, so a half-transparent palette colour still takes the palette's
    // name.
    for (qsizetype index = 0; index < palette.size(); ++index)
        if (palette[index].rgb() == opaque.rgb())
            return PaletteGrid::colorNames().value(index);

    const QColor hsl = opaque.toHsl();
    const double lightness = hsl.lightnessF();
    // Chroma is the spread between the largest and smallest channel, from 0 to 1: (0.50, 0.52,
    // 0.55) gives 0.05, which counts as a grey.
    const double chroma = (std::max({opaque.redF(), opaque.greenF(), opaque.blueF()})
                           - std::min({opaque.redF(), opaque.greenF(), opaque.blueF()}));
    if (chroma < 0.08) {
        if (lightness >= 0.96)
            return QStringLiteral("White");
        if (lightness >= 0.7)
            return QStringLiteral("Light gray");
        if (lightness >= 0.35)
            return QStringLiteral("Gray");
        if (lightness >= 0.08)
            return QStringLiteral("Dark gray");
        return QStringLiteral("Black");
    }
    // Brown is tested before "Dark", so an orange with lightness 0.25 is "Brown" rather than "Dark
    // orange". A prefixed name keeps the hue in lower case ("Light blue"); an unprefixed one is
    // capitalized ("Blue").
    QString name = hueName(hsl.hslHue());
    // A dark orange is brown.
    if (name == QLatin1String("orange") && lightness < 0.35)
        return QStringLiteral("Brown");
    if (lightness >= 0.75)
        return QStringLiteral("Light ") + name;
    if (lightness < 0.3)
        return QStringLiteral("Dark ") + name;
    return capitalized(name);
}

} // namespace ColorName
