#pragma once

#include <QHash>
#include <QString>
#include <functional>

class QPainter;

// One symbol of the icon set, drawn in a 24 by 24 box with the painter's pen already set to the
// symbol's colour and line width; `stroke` is that line width in the box. Filled parts set their
// own brush from the pen's colour.
using SymbolDrawing = std::function<void(QPainter& painter, qreal stroke)>;

// The symbols of the editor's toolbar and popovers, by symbol name.
namespace EditorSymbolDrawings {

const QHash<QString, SymbolDrawing>& all();

} // namespace EditorSymbolDrawings
