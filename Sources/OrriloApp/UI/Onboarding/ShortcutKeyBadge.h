#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

// One key cap of a shortcut card: its legend on a white raised cap, or, while the key is held, on a
// muted cap that has sunk a point and shrunk a little. `pressedProgress` runs from 0 (raised) to 1
// (pressed) while the cap animates between the two. A one-character legend is drawn large; a key's
// name ("Shift", "Print") smaller, on a cap widened to hold it.
struct ShortcutKeyBadge
{
    static constexpr qreal height = 58;
    static constexpr qreal modifierWidth = 58;
    static constexpr qreal digitWidth = 48;
    static constexpr int animationMilliseconds = 100;
    static constexpr qreal legendPadding = 10;

    QString label;
    bool isPressed = false;
    qreal width = modifierWidth;

    struct Appearance
    {
        QColor fill;
        qreal shadowOpacity = 0;
        qreal shadowOffset = 0;
        qreal scale = 1;
        qreal sink = 0;
    };
    static Appearance appearance(qreal pressedProgress);
    // A cap at least `minimumWidth` wide, wide enough for its legend.
    static ShortcutKeyBadge make(const QString& label, bool isPressed, qreal minimumWidth);
    static QFont legendFont(const QString& label);

    // Draws the cap with its top-left corner at `topLeft` (before sinking and scaling).
    void paint(QPainter& painter, QPointF topLeft, qreal pressedProgress) const;
};
