/*
 * Checks which toolbar groups rebuild their controls for each kind of editor state change. A probe
 * writes stale values into one control per group, the zoom label for actions, the colour swatch
 * for style and the tool buttons for tools, and only a refresh writes over them, even when it
 * finds nothing new to show. Each case settles, marks, applies one change and settles again, then
 * compares the three marks with the expected groups. Text box edits and typing refresh none of
 * them.
 */
#include "Editor/State/EditorState.h"
#include "EditorViewFixture.h"
#include "UI/Editor/Views/Toolbar/EditorToolbar.h"
#include "UI/Editor/Views/Toolbar/ToolbarColorSwatchButton.h"
#include "UI/Editor/Views/Toolbar/ToolbarIconButton.h"

#include <QLabel>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Leaves a mark in the toolbar's controls that only a refresh overwrites, so that a refresh shows
// even when it finds nothing to change.
class ToolbarRefreshProbe
{
public:
    // Finds the controls by object name: the label named zoomPercentage, the swatch named color,
    // and every icon button whose name starts with tool-.
    explicit ToolbarRefreshProbe(EditorToolbar* toolbar)
        : m_zoomLabel(toolbar->findChild<QLabel*>(QStringLiteral("zoomPercentage"))),
          m_colorButton(toolbar->findChild<ToolbarColorSwatchButton*>(QStringLiteral("color")))
    {
        for (ToolbarIconButton* button : toolbar->findChildren<ToolbarIconButton*>())
            if (button->objectName().startsWith(QStringLiteral("tool-")))
                m_toolButtons.append(button);
    }

    // More than one tool button is needed: a refresh leaves at most one selected, so with a single
    // button a refresh that selects it could not be told from the mark.
    bool isComplete() const { return m_zoomLabel && m_colorButton && m_toolButtons.size() > 1; }

    void mark()
    {
        // Every tool button is selected at once, a state a refresh never leaves.
        m_zoomLabel->setText(staleText());
        m_colorButton->setColor(staleColor());
        for (ToolbarIconButton* button : m_toolButtons)
            button->setSelected(true);
    }

    // Only a refresh writes the zoom label, so any text other than the stale one shows it ran.
    bool actionsRefreshed() const { return m_zoomLabel->text() != staleText(); }
    // The check relies on the toolbar never showing this exact colour itself.
    bool styleRefreshed() const { return m_colorButton->color() != staleColor(); }
    // At most one tool is selected at a time.
    bool toolsRefreshed() const
    {
        // A refresh leaves at most one tool selected, so any unselected button means the tool
        // buttons were rewritten.
        return std::any_of(m_toolButtons.begin(), m_toolButtons.end(),
                           [](ToolbarIconButton* button) { return !button->isSelected(); });
    }

private:
    static QString staleText() { return QStringLiteral("stale"); }
    static QColor staleColor() { return QColor(1, 2, 3); }

    QLabel* m_zoomLabel;
    ToolbarColorSwatchButton* m_colorButton;
    QList<ToolbarIconButton*> m_toolButtons;
};

} // namespace

TEST(EditorToolbarRefresh, EachToolbarGroupRefreshesForThePartsItShowsAndNotForTyping)
{
    EditorViewFixture fixture;
    EditorState& state = fixture.state();
    ToolbarRefreshProbe probe(fixture.toolbar());
    ASSERT_TRUE(probe.isComplete());

    struct Case
    {
        const char* name;
        std::function<void(EditorState&)> change;
        bool tools;
        bool style;
        bool actions;
    };
    const QList<Case> cases{
        {"opening a text box", [](EditorState& s) { s.setInlineTextAnchor(QPointF(0.6, 0.6)); }, false, false, false},
        {"typing", [](EditorState& s) { s.setInlineTextValue(QStringLiteral("Hello")); }, false, false, false},
        {"more typing", [](EditorState& s) { s.setInlineTextValue(QStringLiteral("Hello there")); }, false, false,
         false},
        {"closing the text box", [](EditorState& s) { s.cancelInlineText(); }, false, false, false},
        {"a colour", [](EditorState& s) { s.setSelectedColor(Qt::blue); }, true, true, false},
        {"a stroke width", [](EditorState& s) { s.setLineWidth(11); }, true, true, false},
        {"a tool", [](EditorState& s) { s.setTool(EditorTool::arrow); }, true, true, false},
        {"the zoom", [](EditorState& s) { s.setCanvasZoomValue(1.5); }, false, false, true},
        {"an annotation",
         [](EditorState& s) {
             // Records an undo snapshot before replacing the annotations, as an edit does.
             s.pushUndoSnapshot();
             s.setAnnotations({makeAnnotation(EditorTool::rectangle, {0.2, 0.2}, {0.5, 0.5}, Qt::red)});
         },
         false, true, true},
        {"a popover", [](EditorState& s) { s.setShowColorPopover(true); }, false, true, true},
        {"the background switch", [](EditorState& s) { s.setShowBackgroundInspector(true); }, false, true, true},
    };
    // Settling first lets refreshes queued by the previous case run before the mark, so they
    // cannot erase it.
    for (const Case& testCase : cases) {
        fixture.settle();
        probe.mark();
        testCase.change(state);
        fixture.settle();
        EXPECT_EQ(probe.toolsRefreshed(), testCase.tools) << testCase.name;
        EXPECT_EQ(probe.styleRefreshed(), testCase.style) << testCase.name;
        EXPECT_EQ(probe.actionsRefreshed(), testCase.actions) << testCase.name;
    }
}
