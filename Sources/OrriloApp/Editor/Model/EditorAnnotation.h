#pragma once

#include "Editor/Model/EditorTextStyle.h"
#include "Editor/Model/EditorTool.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QUuid>
#include <optional>

// One drawn object. Positions are fractions of the image's width and height from its top-left
// corner, y growing downwards. Annotations are the same annotation when their ids are equal; there
// is deliberately no operator==.
struct EditorAnnotation
{
    QUuid id = QUuid::createUuid();
    EditorTool tool = EditorTool::rectangle;
    // Rectangle, ellipse, crop: one corner; line, arrow: the tail; pen: the first point; text: the
    // box's top-left corner.
    QPointF start;
    // Rectangle, ellipse, crop: the opposite corner; line, arrow: the head; pen: the last point;
    // text: a point on the anchor's row whose x distance from start is the box's width.
    QPointF end;
    QColor color = Qt::black;
    // Stroke width in points; a text annotation keeps its style's font size here.
    double lineWidth = 5;
    std::optional<QString> text;
    std::optional<EditorTextStyle> textStyle;
    // The freehand stroke in drawing order.
    std::optional<QList<QPointF>> points;
    bool fillEnabled = false;
    double fillOpacity = 0;

    // The name interaction-log lines give it: tool, "#", the first six characters of its id.
    QString label() const;
    // The first six characters of an id's upper-case text form.
    static QString shortID(const QUuid& id);
};
