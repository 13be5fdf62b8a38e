/*
 * Turns an editor tool into the words the toolbar shows. The ellipse is titled "Circle", and every
 * other tool takes its raw value with the first letter capitalised. The tooltip text joins that
 * title with the tool's shortcut letter.
 */
#include "UI/Editor/Views/Toolbar/EditorToolDescriptions.h"

namespace EditorToolDescriptions {

QString toolDisplayTitle(EditorTool tool)
{
    if (tool == EditorTool::ellipse)
        return QStringLiteral("Circle");
    QString title = toRawValue(tool);
    title[0] = title[0].toUpper();
    return title;
}

QChar shortcutLetter(EditorTool tool)
{
    switch (tool) {
    case EditorTool::rectangle:
        return QLatin1Char('R');
    case EditorTool::ellipse:
        return QLatin1Char('O');
    case EditorTool::line:
        return QLatin1Char('L');
    case EditorTool::arrow:
        return QLatin1Char('A');
    case EditorTool::pen:
        return QLatin1Char('P');
    case EditorTool::text:
        return QLatin1Char('T');
    case EditorTool::crop:
        return QLatin1Char('C');
    }
    // Reached only for a value outside the listed enumerators, giving a null character.
    return QChar();
}

QString toolHelp(EditorTool tool)
{
    return QStringLiteral("Tool: ") + toolDisplayTitle(tool) + QStringLiteral(" \u2022 Shortcut: ")
           + shortcutLetter(tool);
}

} // namespace EditorToolDescriptions
