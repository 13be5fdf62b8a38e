#pragma once

#include "Editor/Model/EditorTextAlignment.h"
#include "Editor/Text/EditorTextLayout.h"

#include <QFont>
#include <QString>
#include <memory>

// Laid-out texts kept for reuse: the canvas measures and draws a text annotation at every hit test
// and redraw, and a long text takes long to lay out. Each thread keeps the few it used last.
namespace TextLayoutCache {

// The layout of `text` with these settings (see EditorTextLayout), laid out at the first ask.
std::shared_ptr<const EditorTextLayout> layout(const QString& text, const QFont& font, EditorTextAlignment alignment,
                                               double width, double scale = 1);
// Keeps a layout made elsewhere with these settings, once it is complete, for the next ask.
void keep(std::unique_ptr<EditorTextLayout> layout, const QFont& font, EditorTextAlignment alignment, double width,
          double scale = 1);

} // namespace TextLayoutCache
