#pragma once

#include "Models/RawValueEnum.h"

// The editor's drawing tools, in toolbar order. No tool (an empty optional) is selection mode.
enum class EditorTool { rectangle, ellipse, line, arrow, pen, text, crop };

ORRILO_RAW_VALUES(EditorTool, {EditorTool::rectangle, "rectangle"}, {EditorTool::ellipse, "ellipse"},
                  {EditorTool::line, "line"}, {EditorTool::arrow, "arrow"}, {EditorTool::pen, "pen"},
                  {EditorTool::text, "text"}, {EditorTool::crop, "crop"});

namespace EditorTools {

// The tools with a stroke width: rectangle, ellipse, line, arrow and pen.
inline bool isStrokeTool(EditorTool tool)
{
    return tool == EditorTool::rectangle || tool == EditorTool::ellipse || tool == EditorTool::line
           || tool == EditorTool::arrow || tool == EditorTool::pen;
}

// The tools with a fill: rectangle and ellipse.
inline bool isShapeTool(EditorTool tool) { return tool == EditorTool::rectangle || tool == EditorTool::ellipse; }

} // namespace EditorTools
