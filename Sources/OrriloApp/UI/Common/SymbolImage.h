#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// The application's small set of line symbols, looked up by the symbol names the views use
// ("gearshape", "square.and.pencil", ...). Each is drawn as vector paths, so it stays sharp at
// any size; add a symbol by adding one drawing function to the catalogue.
namespace SymbolImage {

enum class Weight { regular, medium, semibold, bold };

bool has(const QString& name);
QStringList names();
// Draws the symbol centred in the square of `rect`; an unknown name draws nothing.
void paint(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color,
           Weight weight = Weight::regular);
// The symbol at `pointSize` points, drawn for `scale` device pixels per point.
QPixmap pixmap(const QString& name, qreal pointSize, const QColor& color, Weight weight = Weight::regular,
               qreal scale = 2.0);

} // namespace SymbolImage
