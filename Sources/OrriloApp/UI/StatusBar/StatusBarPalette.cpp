/*
 * Turns the two appearance switches into colours. forAppearance picks fixed colours for light or
 * dark and sets the secondary text's alpha by contrast. primaryAt derives translucent fills and
 * strokes from the primary colour, boosted when contrast is increased. widgetPalette maps the same
 * colours onto QPalette roles for standard Qt controls hosted in the popovers.
 */
#include "UI/StatusBar/StatusBarPalette.h"

#include <algorithm>

namespace {

// How much stronger fills, strokes and secondary texts are with increased contrast.
constexpr qreal contrastGain = 1.4;

} // namespace

StatusBarPalette StatusBarPalette::forAppearance(bool dark, bool increaseContrast)
{
    StatusBarPalette palette;
    palette.dark = dark;
    palette.increaseContrast = increaseContrast;
    palette.primary = dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
    // The secondary texts (the cards' subtitles, the settings' headers and helper texts) at 4.5:1 at
    // least on every card and section they are written on.
    const int secondaryAlpha = increaseContrast ? 230 : 204;
    palette.secondary = dark ? QColor(235, 235, 245, secondaryAlpha) : QColor(60, 60, 67, secondaryAlpha);
    palette.accent = dark ? QColor(10, 132, 255) : QColor(0, 122, 255);
    palette.background = dark ? QColor(44, 44, 46) : QColor(246, 246, 246);
    return palette;
}

QColor StatusBarPalette::primaryAt(qreal opacity) const
{
    QColor color = primary;
    // The requested opacity replaces primary's alpha and is scaled by contrastGain when contrast
    // is increased, then capped at 1: 0.04 becomes 0.056, and 0.8 becomes 1.12, which is clamped
    // to 1.
    color.setAlphaF(float(std::min<qreal>(1, increaseContrast ? opacity * contrastGain : opacity)));
    return color;
}

QPalette StatusBarPalette::widgetPalette() const
{
    QPalette result;
    const QColor text = dark ? QColor(242, 242, 247) : QColor(28, 28, 30);
    const QColor base = dark ? QColor(58, 58, 60) : QColor(255, 255, 255);
    const QColor button = dark ? QColor(72, 72, 74) : QColor(252, 252, 252);
    // Active and Inactive get identical colours, so a control looks the same whether or not its
    // window has focus.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        result.setColor(group, QPalette::Window, background);
        result.setColor(group, QPalette::WindowText, text);
        result.setColor(group, QPalette::Base, base);
        // darker(104) divides brightness by 1.04, so white's 255 becomes about 245 for alternating
        // rows.
        result.setColor(group, QPalette::AlternateBase, base.darker(104));
        result.setColor(group, QPalette::Text, text);
        result.setColor(group, QPalette::Button, button);
        result.setColor(group, QPalette::ButtonText, text);
        result.setColor(group, QPalette::Highlight, accent);
        result.setColor(group, QPalette::HighlightedText, Qt::white);
        result.setColor(group, QPalette::PlaceholderText, secondary);
        result.setColor(group, QPalette::Light, dark ? QColor(96, 96, 100) : QColor(255, 255, 255));
        result.setColor(group, QPalette::Midlight, dark ? QColor(80, 80, 84) : QColor(235, 235, 235));
        result.setColor(group, QPalette::Mid, dark ? QColor(60, 60, 64) : QColor(190, 190, 190));
        result.setColor(group, QPalette::Dark, dark ? QColor(30, 30, 32) : QColor(160, 160, 160));
        result.setColor(group, QPalette::Shadow, QColor(0, 0, 0, 120));
    }
    // The Disabled group sets only the three text roles and the three fill roles. Its other roles
    // keep the values of the default-constructed QPalette.
    const QColor disabledText = dark ? QColor(142, 142, 147) : QColor(160, 160, 165);
    result.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    result.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    result.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    result.setColor(QPalette::Disabled, QPalette::Window, background);
    result.setColor(QPalette::Disabled, QPalette::Base, base);
    result.setColor(QPalette::Disabled, QPalette::Button, button);
    return result;
}
