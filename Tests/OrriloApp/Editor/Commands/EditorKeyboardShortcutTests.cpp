/*
 * Drives the editor's keyboard shortcut handler with synthetic key events and checks what each key
 * changes in the editor state. Events come from key(), which fills in the window, modifiers,
 * characters and optional key code, and from letter(), which adds a code from a small table when
 * it knows the character. The Shortcuts fixture loads a rectangle and a text annotation and passes
 * events to handleKeyboardShortcut. The table-driven test rebuilds the state for each case so that
 * one case's edits cannot leak into the next. The tests cover which window may take keys, the
 * mapping of keys to tools, zoom, clipboard, deletion, text styling, the order in which Escape
 * closes things, and what keys do after the screenshot file is removed.
 */
#include "Editor/Commands/EditorKeyboardShortcuts.h"
#include "Editor/Interaction/EditorSelection.h"
#include "Editor/Interaction/InlineTextEditing.h"
#include "EditorGestureFixture.h"

#include <QFile>
#include <QSet>
#include <functional>

namespace {

constexpr Qt::KeyboardModifiers none{};
constexpr Qt::KeyboardModifiers shift = Qt::ShiftModifier;
// Qt reports the Command key on macOS as ControlModifier, so Command shortcuts are built with it,
// and Control-Z in the table uses MetaModifier instead.
constexpr Qt::KeyboardModifiers command = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers shiftCommand = Qt::ShiftModifier | Qt::ControlModifier;

// Builds an event aimed at editor window 7, which the window test treats as the fixture's own
// window. An empty string leaves characters at its default rather than setting an empty value. A
// null code gives an event that can match only by its characters, which the O-by-character case
// relies on.
EditorKeyEvent key(std::optional<int> code, const QString& characters, Qt::KeyboardModifiers modifiers = none)
{
    EditorKeyEvent event;
    event.window = EditorEventWindow::editor(7);
    event.modifiers = modifiers;
    if (!characters.isEmpty())
        event.characters = characters;
    event.keyCode = code;
    return event;
}

// Adds a key code only for the eight characters in the table, so any other letter, such as z, v or
// i, yields an event with characters but no code. The code decides over the character: key(0, "q")
// selects the arrow just as letter('a') does, while letter('q'), with no code, is treated as an
// unknown key.
EditorKeyEvent letter(QChar character, Qt::KeyboardModifiers modifiers = none)
{
    static const QHash<QChar, int> codes{{u'a', 0},  {u'c', 8},  {u'b', 11}, {u'r', 15},
                                         {u't', 17}, {u'o', 31}, {u'p', 35}, {u'l', 37}};
    const auto code = codes.find(character);
    return key(code == codes.end() ? std::nullopt : std::optional(*code), QString(character), modifiers);
}

// Fixture with one rectangle and one text annotation in place before each test; box and text are
// kept as members so cases can select them and compare their ids.
class Shortcuts : public EditorGestureFixture
{
protected:
    Shortcuts()
    {
        box = makeAnnotation(EditorTool::rectangle, {0.2, 0.2}, {0.4, 0.4});
        text = makeText({0.5, 0.5}, 0.3, QStringLiteral("Words"));
        setAnnotations({box, text});
    }

    // Each call goes through the current state's shortcut handler, so when the decision table
    // replaces state, later calls use the new one.
    bool handle(const EditorKeyEvent& event) { return state->keyboardShortcuts().handleKeyboardShortcut(event); }

    EditorAnnotation box, text;
};

} // namespace

TEST_F(Shortcuts, OnlyTheOwnWindowWithoutTheRenameFieldTakesKeys)
{
    const struct
    {
        const char* name;
        EditorEventWindow window;
        std::optional<qint64> keyWindow;
        bool renaming;
        bool consumed;
    } cases[] = {
        {"own window", EditorEventWindow::editor(7), std::nullopt, false, true},
        {"rename field focused", EditorEventWindow::editor(7), std::nullopt, true, false},
        {"another editor", EditorEventWindow::editor(8), 8, false, false},
        {"a window that is no editor", EditorEventWindow::other(), 7, false, false},
        {"no window, own key window", EditorEventWindow::none(), 7, false, true},
        {"no window, no key window", EditorEventWindow::none(), std::nullopt, false, false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // The tool is cleared first, so a consumed R shows up as the rectangle tool and an ignored
        // one leaves no tool at all.
        state->setTool(std::nullopt);
        state->setFilenameFocused(each.renaming);
        // Sets the key window that the system-input hook reports; the cases show it decides only
        // when the event names no window.
        context.input.keyWindowNumber = each.keyWindow;
        EditorKeyEvent event = letter(u'r');
        event.window = each.window;
        EXPECT_EQ(handle(event), each.consumed);
        EXPECT_EQ(state->tool(), each.consumed ? std::optional(EditorTool::rectangle) : std::nullopt);
    }
}

// Each case gives a setup, an event, whether a text input has focus, whether the handler must
// consume the key, and a check of the result. Zoom steps multiply or divide by 1.15, so Command--
// from 1 expects about 0.8696. Shift-Command-= still zooms in, but Shift-Command-- is left
// unhandled.
TEST_F(Shortcuts, TheDecisionTable)
{
    using Setup = std::function<void()>;
    using Check = std::function<void()>;
    const Setup nothing = [] {};
    const Setup selectBox = [this] { state->selection().selectAnnotation(box); };
    const Setup selectText = [this] { state->selection().selectAnnotation(text); };
    // Opens an inline text box at a point where no annotation lies, so the while-typing cases run
    // with a box open.
    const Setup openBox = [this] { state->inlineText().beginInlineText({0.1, 0.8}); };
    const Setup focusText = [this] { state->setTool(EditorTool::text); };
    const auto toolIs = [this](std::optional<EditorTool> tool) {
        return [this, tool] { EXPECT_EQ(state->tool(), tool); };
    };
    const auto zoomIs = [this](double zoom) { return [this, zoom] { EXPECT_DOUBLE_EQ(state->canvasZoom(), zoom); }; };
    // The state after an ignored key: both annotations remain, no tool is set and the zoom is
    // still 1.
    const Check unchanged = [this] {
        EXPECT_EQ(state->annotations().size(), 2);
        EXPECT_EQ(state->tool(), std::nullopt);
        EXPECT_EQ(state->canvasZoom(), 1);
    };
    const struct
    {
        const char* name;
        Setup setup;
        EditorKeyEvent event;
        bool textFocused;
        bool consumed;
        Check check;
    } cases[] = {
        {"R", nothing, letter(u'r'), false, true, toolIs(EditorTool::rectangle)},
        {"Shift-R", nothing, letter(u'r', shift), false, true, toolIs(EditorTool::rectangle)},
        {"O by its character alone", nothing, key(std::nullopt, QStringLiteral("o")), false, true,
         toolIs(EditorTool::ellipse)},
        {"the key of A on another layout", nothing, key(0, QStringLiteral("q")), false, true,
         toolIs(EditorTool::arrow)},
        {"L, P, T, C", nothing, letter(u'l'), false, true, toolIs(EditorTool::line)},
        {"P", nothing, letter(u'p'), false, true, toolIs(EditorTool::pen)},
        {"T", nothing, letter(u't'), false, true, toolIs(EditorTool::text)},
        {"C", nothing, letter(u'c'), false, true, toolIs(EditorTool::crop)},
        {"Option-R", nothing, letter(u'r', Qt::AltModifier), false, false, unchanged},
        {"Control-Z", nothing, letter(u'z', Qt::MetaModifier), false, false, unchanged},
        {"Command-Option-Z", nothing, letter(u'z', command | Qt::AltModifier), false, false, unchanged},
        {"an unknown plain key", nothing, letter(u'q'), false, false, unchanged},
        {"Command-=", nothing, key(24, QStringLiteral("="), command), false, true, zoomIs(1.15)},
        {"Shift-Command-=", nothing, key(24, QStringLiteral("+"), shiftCommand), false, true, zoomIs(1.15)},
        {"Command and the = key on another layout", nothing, key(24, QStringLiteral("´"), command), false, true,
         zoomIs(1.15)},
        {"Command--", nothing, key(27, QStringLiteral("-"), command), false, true, zoomIs(1 / 1.15)},
        {"Shift-Command--", nothing, key(27, QStringLiteral("_"), shiftCommand), false, false, unchanged},
        {"Command-C without a selection", nothing, letter(u'c', command), false, false, unchanged},
        {"Command-V before any copy", nothing, letter(u'v', command), false, false, unchanged},
        {"Command-X without a selection", nothing, letter(u'x', command), false, false, unchanged},
        {"Delete without a selection", nothing, key(51, QString()), false, false, unchanged},
        {"Command-C", selectBox, letter(u'c', command), false, true,
         [this] { EXPECT_EQ(state->copiedAnnotation()->id, box.id); }},
        {"Command-X deletes without copying", selectBox, letter(u'x', command), false, true,
         [this] {
             EXPECT_EQ(state->annotations().size(), 1);
             EXPECT_FALSE(state->copiedAnnotation());
         }},
        {"Shift-Delete", selectBox, key(51, QString(), shift), false, true,
         [this] { EXPECT_EQ(state->annotations().size(), 1); }},
        {"Forward Delete", selectBox, key(117, QString()), false, true,
         [this] { EXPECT_EQ(state->annotations().size(), 1); }},
        {"Command-B without text controls", nothing, letter(u'b', command), false, false, unchanged},
        {"Command-B with the text tool", focusText, letter(u'b', command), false, true,
         [this] { EXPECT_TRUE(state->inlineTextDraftStyle().isBold); }},
        {"Command-I with a text selected", selectText, letter(u'i', command), false, true,
         [this] { EXPECT_TRUE(state->annotations().last().textStyle->isItalic); }},
        {"Return with a text selected", selectText, key(36, QString()), false, true,
         [this] { EXPECT_EQ(state->editingTextAnnotationID(), text.id); }},
        {"keypad Enter with Shift", selectText, key(76, QString(), shift), false, true,
         [this] { EXPECT_EQ(state->editingTextAnnotationID(), text.id); }},
        {"Return with a rectangle selected", selectBox, key(36, QString()), false, false,
         [this] { EXPECT_FALSE(state->inlineTextAnchor()); }},
        {"R while typing", openBox, letter(u'r'), false, false, toolIs(std::nullopt)},
        {"Delete while typing", openBox, key(51, QString()), false, false, toolIs(std::nullopt)},
        {"Return while typing", openBox, key(36, QString()), false, false,
         [this] { EXPECT_TRUE(state->inlineTextAnchor()); }},
        {"Command-= while typing", openBox, key(24, QStringLiteral("="), command), true, true, zoomIs(1.15)},
        {"Command-B while typing", openBox, letter(u'b', command), true, true,
         [this] { EXPECT_TRUE(state->inlineTextDraftStyle().isBold); }},
        {"Command-Z in a text field", nothing, letter(u'z', command), true, false, unchanged},
        {"R in a text field", nothing, letter(u'r'), true, false, unchanged},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // A fresh state per case keeps deletions, copies, zoom and open text boxes from one case
        // out of the next. The host window number and the two annotations must be set again on it
        // before the setup runs.
        state = context.makeState(screenshot);
        state->setHostWindowNumber(windowNumber);
        setAnnotations({box, text});
        each.setup();
        EditorKeyEvent event = each.event;
        // The table expects an open text box to block plain keys, Delete and Return, and a focused
        // text field to block R and Command-Z, while zoom and bold still work when text has focus.
        event.textInputFocused = each.textFocused;
        EXPECT_EQ(handle(event), each.consumed);
        each.check();
    }
}

// Switching tools by key must not end the selection or the active edit; the expected line width of
// 5, not the 12 set beforehand, is what the state reports once the arrow is chosen.
TEST_F(Shortcuts, ToolKeysWriteTheToolAndKeepTheRest)
{
    state->selection().selectAnnotation(box);
    state->setStrokeToolLineWidth(12);
    state->setActiveAnnotationEditID(box.id);
    state->setTool(EditorTool::rectangle);
    ASSERT_TRUE(handle(letter(u'a')));
    EXPECT_EQ(state->tool(), EditorTool::arrow);
    EXPECT_EQ(state->selectedAnnotationID(), box.id);
    EXPECT_EQ(state->activeAnnotationEditID(), box.id);
    EXPECT_EQ(state->lineWidth(), 5);
    // The same key again keeps the tool.
    ASSERT_TRUE(handle(letter(u'a')));
    EXPECT_EQ(state->tool(), EditorTool::arrow);

    // B ends the interaction, clears the selection and opens the inspector with the background.
    ASSERT_TRUE(handle(letter(u'b')));
    EXPECT_FALSE(state->activeAnnotationEditID());
    EXPECT_FALSE(state->selectedAnnotationID());
    EXPECT_TRUE(state->showBackgroundInspector());
    EXPECT_TRUE(state->backgroundEnabled());
}

TEST_F(Shortcuts, UndoRedoAndTheFileCommands)
{
    state->selection().selectAnnotation(box);
    // Delete, then Command-Z, then Shift-Command-Z take the annotation count from 2 to 1, back to
    // 2, and to 1 again.
    ASSERT_TRUE(handle(key(51, QString())));
    EXPECT_EQ(state->annotations().size(), 1);
    ASSERT_TRUE(handle(letter(u'z', command)));
    EXPECT_EQ(state->annotations().size(), 2);
    ASSERT_TRUE(handle(letter(u'z', shiftCommand)));
    EXPECT_EQ(state->annotations().size(), 1);

    // Command-S, matched by its character alone, must reveal exactly one file, named
    // Shot-edited.png.
    ASSERT_TRUE(handle(key(std::nullopt, QStringLiteral("s"), command)));
    ASSERT_EQ(context.revealedFiles.size(), 1);
    EXPECT_TRUE(context.revealedFiles.first().endsWith(QStringLiteral("/Shot-edited.png")));
    // Command-D writes Shot-edited-2.png into the downloads folder and reports Downloaded, without
    // revealing another file.
    ASSERT_TRUE(handle(key(std::nullopt, QStringLiteral("d"), command)));
    EXPECT_EQ(context.revealedFiles.size(), 1);
    EXPECT_EQ(state->saveMessage(), QStringLiteral("Downloaded"));
    EXPECT_TRUE(QFile::exists(context.downloadsFolder() + QStringLiteral("/Shot-edited-2.png")));
}

// Each Escape closes one thing. The first commits the inline text, keeping its value as the last
// annotation, and clears the tool. The next presses close the color popover, the text color
// popover and the background inspector in turn. Only after that does Escape clear the tool and the
// selection together.
TEST_F(Shortcuts, EscapeClosesOneThingAtATime)
{
    state->selection().selectAnnotation(box);
    state->setTool(EditorTool::text);
    state->inlineText().beginInlineText({0.1, 0.8});
    state->setInlineTextValue(QStringLiteral("Kept"));
    state->setShowColorPopover(true);
    state->setShowTextColorPopover(true);
    state->setShowBackgroundInspector(true);

    const EditorKeyEvent escape = key(53, QString());
    ASSERT_TRUE(handle(escape));
    EXPECT_FALSE(state->inlineTextAnchor());
    EXPECT_EQ(state->annotations().last().text, QStringLiteral("Kept"));
    EXPECT_EQ(state->tool(), std::nullopt);
    EXPECT_TRUE(state->showColorPopover());
    ASSERT_TRUE(handle(escape));
    EXPECT_FALSE(state->showColorPopover());
    EXPECT_TRUE(state->showTextColorPopover());
    ASSERT_TRUE(handle(escape));
    EXPECT_FALSE(state->showTextColorPopover());
    EXPECT_TRUE(state->showBackgroundInspector());
    ASSERT_TRUE(handle(escape));
    EXPECT_FALSE(state->showBackgroundInspector());
    EXPECT_TRUE(state->selectedAnnotationID());
    // The pen is set again because the first Escape already cleared the text tool; with no popover
    // left open, this Escape must clear the tool and the selection at once.
    state->setTool(EditorTool::pen);
    ASSERT_TRUE(handle(escape));
    EXPECT_EQ(state->tool(), std::nullopt);
    EXPECT_FALSE(state->selectedAnnotationID());
    // Escape with a modifier is no shortcut.
    EXPECT_FALSE(handle(key(53, QString(), shift)));
}

// With the screenshot deleted, keys must still be consumed and the state must stay consistent.
// Undo restores nothing, Command-D reports a failed download, and a crop drag fails, clears the
// tool and creates no file.
TEST_F(Shortcuts, KeysWhileTheFileIsGoneLeaveAConsistentState)
{
    state->selection().selectAnnotation(box);
    // One undo snapshot is pushed while the file still exists, so the stack sizes checked after
    // the removal show whether anything was recorded.
    state->pushUndoSnapshot();
    ASSERT_TRUE(QFile::remove(screenshot));

    // Undo cannot record the present state: both stacks stay as they are.
    EXPECT_TRUE(handle(letter(u'z', command)));
    EXPECT_EQ(state->undoStack().size(), 1);
    EXPECT_TRUE(state->redoStack().isEmpty());
    EXPECT_EQ(state->annotations().size(), 2);

    EXPECT_TRUE(handle(letter(u'd', command)));
    EXPECT_EQ(state->saveMessage(), QStringLiteral("Download failed"));
    EXPECT_TRUE(handle(letter(u'c')));
    EXPECT_EQ(state->tool(), EditorTool::crop);
    // A drag with the crop tool applies the crop, and the crop needs the missing file.
    drag(canvas(0.1, 0.1), canvas(0.6, 0.6));
    EXPECT_EQ(state->saveMessage(), QStringLiteral("Crop failed"));
    EXPECT_EQ(state->tool(), std::nullopt);
    EXPECT_FALSE(QFile::exists(screenshot));

    // Annotations can still be edited; the history needs the file and records nothing.
    state->selection().selectAnnotation(box);
    EXPECT_TRUE(handle(key(51, QString())));
    EXPECT_EQ(state->annotations().size(), 1);
    EXPECT_EQ(state->undoStack().size(), 1);
}
