/*
 * Checks that each kind of editor state change is announced by the part of the state that owns it,
 * and that the state as a whole announces once per event-loop turn. PartAnnouncements connects to
 * the changed signal of six parts, records each part's name, and counts the state's own changed
 * signal and the inline text session's openingChanged signal. Its after() method first drains
 * pending announcements, then applies one change, waits one queued turn and returns the sorted
 * names it heard. The tests compare that list, and the counts, with what each change should touch.
 * Announcements only need to arrive by the end of that queued turn; synchronous ones are recorded
 * too.
 */
#include "EditorTestContext.h"

#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Which parts of a state announce a change, and how often the state itself does.
class PartAnnouncements
{
public:
    // Every connection uses m_receiver as its context object, so Qt cuts all of them when this
    // recorder is destroyed.
    explicit PartAnnouncements(EditorState& state) : m_state(state)
    {
        watch(state.document(), QStringLiteral("document"));
        watch(state.toolStyle(), QStringLiteral("style"));
        watch(state.inlineTextSession(), QStringLiteral("inline text"));
        watch(state.interaction(), QStringLiteral("interaction"));
        watch(state.viewport(), QStringLiteral("viewport"));
        watch(state.panels(), QStringLiteral("panels"));
        // Kept apart from the part names. The tests expect one per turn, even when several parts
        // announce or none does.
        QObject::connect(&state, &EditorState::changed, &m_receiver, [this] { ++m_stateAnnouncements; });
        QObject::connect(&state.inlineTextSession(), &EditorInlineTextSession::openingChanged, &m_receiver,
                         [this] { ++m_openings; });
    }

    // Runs the turns that announce what has been stored so far, then forgets what was announced.
    void settle()
    {
        bool passed = false;
        // A queued call runs only after events that were already posted. Once it has run, every
        // announcement queued by earlier changes has been delivered, and the counts can be cleared
        // without losing anything.
        QMetaObject::invokeMethod(
            &m_receiver, [&] { passed = true; }, Qt::QueuedConnection);
        ASSERT_TRUE(QTest::qWaitFor([&] { return passed; }));
        m_parts.clear();
        m_stateAnnouncements = 0;
        m_openings = 0;
    }

    // The parts announced by the turn that follows `change`.
    QStringList after(const std::function<void(EditorState&)>& change)
    {
        // Settling first keeps announcements from earlier changes, including the fixture's own
        // setup, out of the returned list.
        settle();
        change(m_state);
        bool passed = false;
        QMetaObject::invokeMethod(
            &m_receiver, [&] { passed = true; }, Qt::QueuedConnection);
        // On a timeout this returns a marker entry instead of asserting, so the test's failing
        // comparison prints the marker beside the case name.
        if (!QTest::qWaitFor([&] { return passed; }))
            return {QStringLiteral("(the turn never came)")};
        QStringList parts = m_parts;
        // Sorting removes emission order from the result, which is why expected lists are written
        // alphabetically, e.g. inline text before style.
        parts.sort();
        return parts;
    }

    // Not cleared after the change, so reading these right after after() gives that turn's totals.
    int stateAnnouncements() const { return m_stateAnnouncements; }
    int openings() const { return m_openings; }

private:
    void watch(EditorStatePart& part, const QString& name)
    {
        // The name is captured by value, so each lambda keeps its own label.
        QObject::connect(&part, &EditorStatePart::changed, &m_receiver, [this, name] { m_parts.append(name); });
    }

    EditorState& m_state;
    QObject m_receiver;
    QStringList m_parts;
    int m_stateAnnouncements = 0;
    int m_openings = 0;
};

// Builds a state around a 400 by 300 test picture and starts recording straight away; the first
// settle() then drains the announcements from setup.
class EditorStateParts : public ::testing::Test
{
protected:
    EditorStateParts()
    {
        screenshot = writeTestPng(context.screenshotFolder() + QStringLiteral("/Shot.png"), QSize(400, 300));
        state = context.makeState(screenshot);
        announcements = std::make_unique<PartAnnouncements>(*state);
    }

    EditorTestContext context;
    QString screenshot;
    std::unique_ptr<EditorState> state;
    std::unique_ptr<PartAnnouncements> announcements;
};

} // namespace

TEST_F(EditorStateParts, EachKindOfChangeIsAnnouncedByItsOwnPart)
{
    struct Case
    {
        const char* name;
        std::function<void(EditorState&)> change;
        QStringList parts;
    };
    const QStringList document{QStringLiteral("document")};
    const QStringList style{QStringLiteral("style")};
    const QStringList text{QStringLiteral("inline text")};
    const QStringList interaction{QStringLiteral("interaction")};
    const QStringList viewport{QStringLiteral("viewport")};
    const QStringList panels{QStringLiteral("panels")};
    // Every case runs in order on one shared state, so each change must differ from what the state
    // already holds; that is why the combined case types "Hello!" after "Hello". A paste count
    // announces no part, yet the loop still expects one state announcement for it.
    const QList<Case> cases{
        {"typing", [](EditorState& s) { s.setInlineTextValue(QStringLiteral("Hello")); }, text},
        {"the box's width", [](EditorState& s) { s.setInlineTextWidthNormalized(0.4); }, text},
        {"a colour", [](EditorState& s) { s.setSelectedColor(Qt::red); }, style},
        {"a stroke width, nothing selected", [](EditorState& s) { s.setLineWidth(9); }, style},
        {"a fill, nothing selected", [](EditorState& s) { s.setShapeFillEnabled(true); }, style},
        {"bold text, nothing selected", [](EditorState& s) { s.setTextBold(true); }, style},
        {"an annotation",
         [](EditorState& s) {
             s.setAnnotations({makeAnnotation(EditorTool::arrow, {0.1, 0.1}, {0.5, 0.5})});
         },
         document},
        {"the background's padding", [](EditorState& s) { s.setCanvasPadding(12); }, document},
        {"a tool", [](EditorState& s) { s.setTool(EditorTool::ellipse); }, interaction},
        {"the hover point", [](EditorState& s) { s.setHoverPointInCanvas(QPointF(5, 5)); }, interaction},
        {"a draft",
         [](EditorState& s) {
             s.setDraftPenPoints({{0.1, 0.1}});
         },
         interaction},
        {"the zoom", [](EditorState& s) { s.setCanvasZoomValue(2); }, viewport},
        {"a popover", [](EditorState& s) { s.setShowColorPopover(true); }, panels},
        {"a paste count", [](EditorState& s) { s.setPasteCount(2); }, {}},
        {"typing and a colour",
         [](EditorState& s) {
             s.setInlineTextValue(QStringLiteral("Hello!"));
             s.setSelectedColor(Qt::blue);
         },
         {QStringLiteral("inline text"), QStringLiteral("style")}},
        // Last: its hiding comes 1.3 s later.
        {"the status text", [](EditorState& s) { s.flashSaveMessage(QStringLiteral("Saved")); }, panels},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(announcements->after(testCase.change), testCase.parts) << testCase.name;
        // The state's own announcement stands for all of them, once per turn.
        EXPECT_EQ(announcements->stateAnnouncements(), 1) << testCase.name;
    }
}

TEST_F(EditorStateParts, UndoAndRedoRestoreTheDocumentAndAnnounceIt)
{
    const EditorAnnotation arrow = makeAnnotation(EditorTool::arrow, {0.1, 0.1}, {0.5, 0.5});
    // Undo returns to this snapshot, which was taken before the arrow was added. After undo there
    // are no annotations and one redo entry.
    state->pushUndoSnapshot();
    state->setAnnotations({arrow});
    // Set after the snapshot. Undo leaves it red because the style is not part of the history.
    state->setSelectedColor(Qt::red);
    // Stepping through the history also ends what the pointer was doing; the style is no part of it.
    const auto announcesTheDocumentNotTheStyle = [](const QStringList& parts) {
        return parts.contains(QStringLiteral("document")) && !parts.contains(QStringLiteral("style"));
    };

    EXPECT_PRED1(announcesTheDocumentNotTheStyle, announcements->after([](EditorState& s) { s.performUndo(); }));
    EXPECT_TRUE(state->annotations().isEmpty());
    EXPECT_EQ(state->redoStack().size(), 1);
    EXPECT_EQ(state->selectedColor(), QColor(Qt::red));

    EXPECT_PRED1(announcesTheDocumentNotTheStyle, announcements->after([](EditorState& s) { s.performRedo(); }));
    ASSERT_EQ(state->annotations().size(), 1);
    EXPECT_EQ(state->annotations().first().id, arrow.id);

    // Right after the redo the redo stack is empty, so clearing it changes nothing and no part
    // announces.
    EXPECT_EQ(announcements->after([](EditorState& s) { s.clearRedoStack(); }), QStringList{});
    EXPECT_PRED1(announcesTheDocumentNotTheStyle, announcements->after([](EditorState& s) { s.performUndo(); }));
    // The undo just before this left one redo entry, so clearing the stack now changes the
    // document.
    EXPECT_EQ(announcements->after([](EditorState& s) { s.clearRedoStack(); }),
              QStringList{QStringLiteral("document")});
    EXPECT_TRUE(state->redoStack().isEmpty());
}

TEST_F(EditorStateParts, TheTextBoxAnnouncesItsOpeningButNotItsTyping)
{
    struct Case
    {
        const char* name;
        std::function<void(EditorState&)> change;
        int openings;
    };
    const QUuid edited = QUuid::createUuid();
    // The cases run in order on one box. Only opening it, pointing it at an existing annotation's
    // ID and closing it count as openings. Moving it and typing in it announce the inline text
    // part alone.
    const QList<Case> cases{
        {"opening", [](EditorState& s) { s.setInlineTextAnchor(QPointF(0.2, 0.2)); }, 1},
        {"moving", [](EditorState& s) { s.setInlineTextAnchor(QPointF(0.3, 0.2)); }, 0},
        {"typing", [](EditorState& s) { s.setInlineTextValue(QStringLiteral("Hi")); }, 0},
        {"editing an annotation", [&](EditorState& s) { s.setEditingTextAnnotationID(edited); }, 1},
        {"closing", [](EditorState& s) { s.setInlineTextAnchor(std::nullopt); }, 1},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(announcements->after(testCase.change), QStringList{QStringLiteral("inline text")}) << testCase.name;
        EXPECT_EQ(announcements->openings(), testCase.openings) << testCase.name;
    }
}
