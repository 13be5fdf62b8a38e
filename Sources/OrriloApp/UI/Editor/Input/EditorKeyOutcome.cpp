/*
 * Takes a snapshot of the toolbar's selected tool title, whether the background inspector shows,
 * and the zoom label, and words the differences between two snapshots for the keyboard monitor to
 * speak.
 */
#include "UI/Editor/Input/EditorKeyOutcome.h"

#include "Editor/State/EditorState.h"
#include "UI/Editor/Views/Toolbar/EditorToolbar.h"

#include <QStringList>

EditorKeyOutcome EditorKeyOutcome::of(const EditorState& state)
{
    return {EditorToolbar::selectedTitle(state), state.showBackgroundInspector(), state.zoomPercentageLabel()};
}

QString EditorKeyOutcome::said(const EditorKeyOutcome& before, const EditorKeyOutcome& after)
{
    // Example: the tool goes from empty to "Circle" and the zoom from "100%" to "125%", which
    // gives "Circle tool, Zoom 125%". When nothing changed the result is empty, and the monitor
    // says nothing.
    QStringList parts;
    // A tool put down (Escape) shows in the toolbar only; the one picked up is the news.
    if (after.tool != before.tool && !after.tool.isEmpty())
        parts << after.tool + QStringLiteral(" tool");
    if (after.backgroundControlsShown != before.backgroundControlsShown)
        parts << (after.backgroundControlsShown ? QStringLiteral("Background controls shown")
                                                : QStringLiteral("Background controls hidden"));
    if (after.zoom != before.zoom)
        parts << QStringLiteral("Zoom ") + after.zoom;
    return parts.join(QStringLiteral(", "));
}
