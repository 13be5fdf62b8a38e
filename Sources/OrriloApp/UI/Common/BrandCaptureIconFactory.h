#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

// The brand mark as a small bitmap for the status item: the mark nearly edge to edge with longer
// arms and a larger glyph than the view forms, and optionally the orange "L" badge of builds that
// are not the release.
namespace BrandCaptureIconFactory {

inline QString commandGlyph() { return QStringLiteral("\u2318"); }

struct StatusImage
{
    // Drawn at `scale` device pixels per point; deviceIndependentSize() is the size in points.
    QImage image;
    // A template image is a black mask that the status item tints to suit its background; the
    // badged image keeps its own colours.
    bool isTemplate = false;
};

StatusImage menuBarStatusImage(qreal pointSize, bool showsLocalBadge, qreal scale = 2.0);

// Parts of the drawing, in points with y growing downwards.
QSizeF imageSize(qreal pointSize, bool showsLocalBadge);
QRectF markRect(qreal pointSize);
qreal markLineWidth(qreal pointSize);
QRectF badgeRect(const QRectF& imageRect, qreal pointSize);
void drawMenuBarMark(QPainter& painter, const QRectF& rect, const QColor& foregroundColor, qreal lineWidth);
void drawMenuBarLocalBadge(QPainter& painter, const QRectF& rect, qreal pointSize);

} // namespace BrandCaptureIconFactory
