#pragma once

#include <QHash>
#include <QString>
#include <functional>

class QPainter;

// The symbols of the editor's document actions and of its text bar (history, zoom, background,
// share, download, bold, italic, alignment), by symbol name. Each draws in a 24 by 24 box
// with the painter's pen already set to the symbol's colour and line width.
namespace EditorActionSymbolDrawings {

const QHash<QString, std::function<void(QPainter& painter, qreal stroke)>>& all();

} // namespace EditorActionSymbolDrawings
