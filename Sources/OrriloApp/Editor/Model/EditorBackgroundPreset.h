#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QList>
#include <QRectF>

// A background the image can be laid on: one colour is a solid, any other count a gradient from
// the top-left to the bottom-right corner.
struct EditorBackgroundPreset
{
    int id = 0;
    QList<QColor> colors;

    bool isSolid() const { return colors.size() == 1; }

    // The sixteen presets in inspector order: ids 0 to 9 are gradients, 100 to 105 solids.
    static const QList<EditorBackgroundPreset>& all();
    static QList<EditorBackgroundPreset> gradients();
    static QList<EditorBackgroundPreset> solids();
    // The preset with the id, else the first preset.
    static const EditorBackgroundPreset& withID(int id);

    // The colours to draw: white twice without a colour, the one colour twice for a solid.
    QList<QColor> resolvedColors() const;
    // A linear gradient of the resolved colours, evenly spaced, from the rectangle's top-left to
    // its bottom-right corner, its end colours extended beyond both ends.
    QLinearGradient gradientFill(const QRectF& rect) const;
};
