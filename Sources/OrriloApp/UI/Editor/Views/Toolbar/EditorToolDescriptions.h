#pragma once

#include "Editor/Model/EditorTool.h"

#include <QChar>
#include <QString>

// How the toolbar names the tools: a display title ("Circle" for the ellipse, else the raw value
// capitalised), the shortcut letter and the tooltip that puts them together.
namespace EditorToolDescriptions {

QString toolDisplayTitle(EditorTool tool);
QChar shortcutLetter(EditorTool tool);
// "Tool: " + title + " • Shortcut: " + letter.
QString toolHelp(EditorTool tool);

} // namespace EditorToolDescriptions
