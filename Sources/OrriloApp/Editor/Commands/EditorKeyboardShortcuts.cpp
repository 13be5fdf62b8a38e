/*
 * Routes a key press through fixed checks in turn. First it must be this editor's window, with the
 * filename field unfocused. Then come Escape, Return on a selected text annotation and the zoom
 * keys, all of which win over a focused text input. After that, the text-input and inline-editing
 * guards run. Last, Command combinations go to handleCommand and plain or shifted keys go to
 * handlePlainKey. The order matters: moving the text-input guard up would let a text field swallow
 * Escape and zoom.
 */
#include "Editor/Commands/EditorKeyboardShortcuts.h"

#include "Editor/Commands/AnnotationClipboard.h"
#include "Editor/Interaction/AnnotationMoveResize.h"
#include "Editor/Interaction/CanvasZoom.h"
#include "Editor/Interaction/EditorSelection.h"
#include "Editor/Interaction/InlineTextEditing.h"
#include "Editor/State/EditorState.h"

#include <array>
#include <utility>

namespace {

// Command is the Control modifier in Qt's terms, as EditorKeyEvent describes.
constexpr Qt::KeyboardModifiers command = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers shiftCommand = Qt::ShiftModifier | Qt::ControlModifier;

// Shift counts as plain, so Shift+R still picks the rectangle tool.
bool isNoneOrShift(Qt::KeyboardModifiers modifiers)
{
    return modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier;
}

struct ToolKey
{
    int keyCode;
    QLatin1Char character;
    std::optional<EditorTool> tool;
};

// The letters of the plain keys; the row without a tool is the background inspector.
const std::array<ToolKey, 8>& toolKeys()
{
    // Rows are searched by key code first and by character second, so a layout that puts a letter
    // on another key still finds it through its characters.
    static const std::array<ToolKey, 8> keys{{
        {EditorKeyEvent::keyR, QLatin1Char('r'), EditorTool::rectangle},
        {EditorKeyEvent::keyO, QLatin1Char('o'), EditorTool::ellipse},
        {EditorKeyEvent::keyL, QLatin1Char('l'), EditorTool::line},
        {EditorKeyEvent::keyA, QLatin1Char('a'), EditorTool::arrow},
        {EditorKeyEvent::keyP, QLatin1Char('p'), EditorTool::pen},
        {EditorKeyEvent::keyT, QLatin1Char('t'), EditorTool::text},
        {EditorKeyEvent::keyC, QLatin1Char('c'), EditorTool::crop},
        {EditorKeyEvent::keyB, QLatin1Char('b'), std::nullopt},
    }};
    return keys;
}

} // namespace

bool EditorKeyboardShortcuts::handleKeyboardShortcut(const EditorKeyEvent& event)
{
    // Without a window in the event, the system's key window stands in.
    const std::optional<qint64> window =
        event.window.exists ? event.window.editorWindowNumber : m_state.systemInput().keyWindowNumber();
    // A key meant for another window, or arriving before this editor has a host window, passes
    // through.
    if (!window || !m_state.hostWindowNumber() || *m_state.hostWindowNumber() != *window)
        return false;
    if (m_state.isFilenameFocused())
        return false;

    const Qt::KeyboardModifiers modifiers = event.modifiers;
    const std::optional<int> key = event.keyCode;
    const QString characters = event.characters.value_or(QString());

    if (modifiers == Qt::NoModifier && key == EditorKeyEvent::keyEscape)
        return handleEscape();

    // Return starts inline editing only when none is running and a text annotation is selected.
    // Otherwise it falls through and, matching no tool row, ends up unconsumed.
    if (isNoneOrShift(modifiers) && (key == EditorKeyEvent::keyReturn || key == EditorKeyEvent::keyKeypadEnter)
        && !m_state.inlineTextAnchor()) {
        if (const std::optional<qsizetype> index = m_state.selectedTextAnnotationIndex()) {
            m_state.inlineText().beginInlineTextEditing(m_state.annotations()[*index]);
            return true;
        }
    }
    // Both = and Shift+= are accepted, since Shift+= types "+" on the ANSI layout. Each press
    // multiplies the zoom by the step factor, and Command+minus divides by it.
    if ((modifiers == command || modifiers == shiftCommand)
        && (characters == QLatin1String("=") || characters == QLatin1String("+") || key == EditorKeyEvent::keyEqual)) {
        m_state.zoom().setCanvasZoom(m_state.canvasZoom() * CanvasZoom::stepFactor);
        return true;
    }
    if (modifiers == command && (characters == QLatin1String("-") || key == EditorKeyEvent::keyMinus)) {
        m_state.zoom().setCanvasZoom(m_state.canvasZoom() / CanvasZoom::stepFactor);
        return true;
    }
    if (event.textInputFocused) {
        // A focused text input takes every key but the bold and italic shortcuts.
        if (!(modifiers == command && (characters == QLatin1String("b") || characters == QLatin1String("i"))))
            return false;
    }
    // While inline text is being edited, plain and shifted keys belong to the text.
    if (m_state.inlineTextAnchor() && isNoneOrShift(modifiers))
        return false;
    // A Command combination without characters is never consumed.
    if (!isNoneOrShift(modifiers))
        return event.characters && handleCommand(modifiers, characters);
    return handlePlainKey(event);
}

bool EditorKeyboardShortcuts::handleEscape()
{
    // Each press closes one thing only, in this order, and Escape is always consumed.
    if (m_state.inlineTextAnchor()) {
        // Escape keeps what was typed.
        m_state.inlineText().commitInlineTextIfNeeded(true);
    } else if (m_state.showColorPopover()) {
        m_state.setShowColorPopover(false);
    } else if (m_state.showTextColorPopover()) {
        m_state.setShowTextColorPopover(false);
    } else if (m_state.showBackgroundInspector()) {
        m_state.setShowBackgroundInspector(false);
    } else {
        m_state.setTool(std::nullopt);
        m_state.selection().clearSelectedAnnotation();
        m_state.requestCursor(Qt::ArrowCursor);
    }
    return true;
}

bool EditorKeyboardShortcuts::handleCommand(Qt::KeyboardModifiers modifiers, const QString& characters)
{
    AnnotationClipboard& clipboard = m_state.clipboard();
    // Z and S are matched with Shift+Command as well, before the rule that the remaining keys need
    // Command alone.
    if (characters == QLatin1String("z")) {
        if (modifiers == command) {
            m_state.performUndo();
            return true;
        }
        if (modifiers == shiftCommand) {
            m_state.performRedo();
            return true;
        }
    }
    if (characters == QLatin1String("s")) {
        if (modifiers == command) {
            // Command+S and Command+D reach the same download call and differ only in its flag.
            m_state.downloadToDownloads(true);
            return true;
        }
        if (modifiers == shiftCommand) {
            m_state.shareRenderedImage();
            return true;
        }
    }
    if (modifiers != command)
        return false;
    if (characters == QLatin1String("d")) {
        m_state.downloadToDownloads(false);
        return true;
    }
    // The clipboard's answer passes straight through, so Command+C with nothing selected reaches
    // the focused view.
    if (characters == QLatin1String("c"))
        return clipboard.copySelectedAnnotation();
    if (characters == QLatin1String("v"))
        return clipboard.pasteCopiedAnnotation();
    if (characters == QLatin1String("x"))
        return clipboard.deleteSelectedAnnotation();
    if (characters == QLatin1String("b") || characters == QLatin1String("i")) {
        if (!m_state.shouldShowTextControls())
            return false;
        // Each press flips the current draft style, so two presses of Command+B bring back the
        // original weight.
        const EditorTextStyle draft = m_state.inlineTextDraftStyle();
        if (characters == QLatin1String("b"))
            m_state.setTextBold(!draft.isBold);
        else
            m_state.setTextItalic(!draft.isItalic);
        return true;
    }
    return false;
}

bool EditorKeyboardShortcuts::handlePlainKey(const EditorKeyEvent& event)
{
    // The Delete keys are checked before the tool rows and consumed only when something was
    // deleted.
    if (event.keyCode == EditorKeyEvent::keyDelete || event.keyCode == EditorKeyEvent::keyForwardDelete)
        return m_state.clipboard().deleteSelectedAnnotation();
    const auto& keys = toolKeys();
    auto match =
        std::find_if(keys.begin(), keys.end(), [&](const ToolKey& row) { return event.keyCode == row.keyCode; });
    if (match == keys.end() && event.characters) {
        match = std::find_if(keys.begin(), keys.end(),
                             [&](const ToolKey& row) { return *event.characters == QString(row.character); });
    }
    if (match == keys.end())
        return false;
    if (match->tool) {
        // Written directly: the interaction, the selection and the stroke width stay.
        m_state.setTool(match->tool);
    } else {
        // The background row ends any move or resize and clears the selection before the inspector
        // toggles.
        m_state.moveResize().endAnnotationInteraction();
        m_state.selection().clearSelectedAnnotation();
        m_state.toggleBackgroundInspector();
    }
    return true;
}
