#pragma once

#include "Editor/Model/EditorAnnotation.h"

#include <QPointF>
#include <QSizeF>

class QPainter;

// Draws annotations into the rendered image. Widths and font sizes are in image points; a
// normalised point p lands at (p.x x image width, p.y x image height) + the image's offset.
namespace AnnotationPainter {

// `draftStyle` styles a text annotation that carries no style of its own.
void draw(QPainter& painter, const EditorAnnotation& annotation, const QSizeF& imageSize, const QPointF& offset,
          const EditorTextStyle& draftStyle);

} // namespace AnnotationPainter
