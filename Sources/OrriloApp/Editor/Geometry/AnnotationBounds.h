#pragma once

#include "Editor/Model/EditorTool.h"

#include <QPointF>
#include <QSizeF>
#include <optional>

// Where an annotation's points may lie, in image fractions: the image (0 ... 1 on each axis), widened
// for lines, arrows and text while the background is on by the background margin plus 2 image
// points on every side, so such annotations may reach into the padding around the image.
struct AnnotationBounds
{
    double minX = 0;
    double maxX = 1;
    double minY = 0;
    double maxY = 1;

    // The bounds of a tool. `imageSize` is the screenshot's size in points, none when it cannot be
    // read; an axis whose extent is not positive keeps 0 ... 1.
    static AnnotationBounds forTool(EditorTool tool, bool backgroundEnabled, double canvasPadding,
                                    const std::optional<QSizeF>& imageSize);
    // The bounds of text, which always reaches into the padding while the background is on.
    static AnnotationBounds widened(bool backgroundEnabled, double canvasPadding,
                                    const std::optional<QSizeF>& imageSize);
    // Whether the tool's bounds depend on the image's size (and so on the file).
    static bool dependsOnImageSize(EditorTool tool, bool backgroundEnabled);

    // Each coordinate raised to the lower bound, then lowered to the upper bound.
    QPointF clamped(const QPointF& point) const;
    double clampedX(double x) const;
    double clampedY(double y) const;

    bool operator==(const AnnotationBounds&) const = default;
};
