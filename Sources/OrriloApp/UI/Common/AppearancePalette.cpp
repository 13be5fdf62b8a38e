/*
 * Builds the widget palette for a wanted light or dark look. forAppearance keeps the desktop
 * palette when its window colour already lies on the wanted side of mid lightness. Otherwise it
 * fills the active, inactive and disabled groups from a fixed Look of twelve colours, copying the
 * desktop's highlight and link colours. Increased contrast then forces active and inactive text to
 * solid black or white and darkens or lightens Mid.
 */
#include "UI/Common/AppearancePalette.h"

namespace AppearancePalette {

namespace {

struct Look
{
    // One colour per role slot; standardLook fills them in this declaration order.
    QColor window, text, base, alternateBase, button, light, midlight, mid, dark, shadow, placeholder, disabledText;
};

// The braced lists fill Look's fields in declaration order, so adding or moving a field means
// changing both lists in step.
Look standardLook(bool dark)
{
    if (dark)
        return {QColor(40, 40, 42), QColor(235, 235, 240), QColor(30, 30, 32),    QColor(46, 46, 49),
                QColor(58, 58, 61), QColor(88, 88, 92),    QColor(72, 72, 76),    QColor(54, 54, 58),
                QColor(22, 22, 24), QColor(0, 0, 0),       QColor(150, 150, 156), QColor(120, 120, 126)};
    return {QColor(236, 236, 236), QColor(28, 28, 30),    QColor(255, 255, 255), QColor(245, 245, 245),
            QColor(250, 250, 250), QColor(255, 255, 255), QColor(242, 242, 242), QColor(200, 200, 200),
            QColor(160, 160, 160), QColor(0, 0, 0, 120),  QColor(128, 128, 132), QColor(160, 160, 165)};
}

QPalette standardPalette(bool dark, const QPalette& desktop)
{
    const Look look = standardLook(dark);
    QPalette palette;
    // All three groups get the same roles; only the text colour of the disabled group differs.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? look.disabledText : look.text;
        palette.setColor(group, QPalette::Window, look.window);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Base, look.base);
        palette.setColor(group, QPalette::AlternateBase, look.alternateBase);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Button, look.button);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::BrightText, dark ? Qt::white : Qt::black);
        palette.setColor(group, QPalette::Light, look.light);
        palette.setColor(group, QPalette::Midlight, look.midlight);
        palette.setColor(group, QPalette::Mid, look.mid);
        palette.setColor(group, QPalette::Dark, look.dark);
        palette.setColor(group, QPalette::Shadow, look.shadow);
        palette.setColor(group, QPalette::PlaceholderText, look.placeholder);
        // Tooltips reuse the look's base and normal text colours.
        palette.setColor(group, QPalette::ToolTipBase, look.base);
        palette.setColor(group, QPalette::ToolTipText, look.text);
        // The desktop's accent stays, whatever the look.
        palette.setColor(group, QPalette::Highlight, desktop.color(group, QPalette::Highlight));
        palette.setColor(group, QPalette::HighlightedText, desktop.color(group, QPalette::HighlightedText));
        palette.setColor(group, QPalette::Link, desktop.color(group, QPalette::Link));
        palette.setColor(group, QPalette::LinkVisited, desktop.color(group, QPalette::LinkVisited));
    }
    return palette;
}

} // namespace

// Lightness runs 0 to 255: a window of (40, 40, 42) has lightness 41 and reads as dark, (236, 236,
// 236) reads as light.
bool isDark(const QPalette& palette) { return palette.color(QPalette::Window).lightness() < 128; }

QPalette forAppearance(bool dark, bool increaseContrast, const QPalette& desktop)
{
    // Wanting dark on a light desktop builds the standard dark palette; wanting light on a light
    // desktop keeps the desktop's own.
    QPalette palette = isDark(desktop) == dark ? desktop : standardPalette(dark, desktop);
    if (increaseContrast) {
        const QColor solid = dark ? Qt::white : Qt::black;
        // The disabled group is left out, so disabled text keeps its dimmer colour and still looks
        // disabled.
        for (const auto group : {QPalette::Active, QPalette::Inactive})
            for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                palette.setColor(group, role, solid);
        // Mid is set for every group at once.
        palette.setColor(QPalette::Mid, dark ? QColor(150, 150, 156) : QColor(110, 110, 116));
    }
    return palette;
}

} // namespace AppearancePalette
