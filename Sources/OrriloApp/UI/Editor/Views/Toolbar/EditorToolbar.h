#pragma once

#include "Editor/Model/EditorTool.h"

#include <QKeySequence>
#include <QList>
#include <QWidget>

class EditorState;
class EditorStyleGroup;
class QHBoxLayout;
class ToolbarIconButton;
class ToolbarZoneDivider;

// The single row of controls above the canvas: the tool buttons, the style group and the action
// group, separated by thin dividers, on a rounded translucent bar of natural width. It shows the
// editor's state and changes it only through the editor's commands.
class EditorToolbar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int barHeight = 34;
    static constexpr int horizontalPadding = 8;
    static constexpr double cornerRadius = 10;
    static constexpr int styleGroupMinimumWidth = 56;

    // What each tool button stands for, in toolbar order.
    enum class ToolButton { outlineRectangle, filledRectangle, ellipse, line, arrow, text, pen, crop };

    explicit EditorToolbar(EditorState& state, QWidget* parent = nullptr);

    ToolbarIconButton* toolButton(ToolButton button) const;
    EditorStyleGroup* styleGroup() const { return m_styleGroup; }
    // Where the history, zoom and file actions go; the divider before it shows once it has any.
    QHBoxLayout* actionGroupLayout() const { return m_actionGroupLayout; }

    // The tooltip of a tool button; its title and key, as assistive technologies name it.
    static QString tooltip(ToolButton button);
    static QString title(ToolButton button);
    static QKeySequence shortcut(ToolButton button);
    static QString symbolName(ToolButton button);
    // Whether the button shows as on in that state of the editor.
    static bool isSelected(ToolButton button, const EditorState& state);
    // The title of the tool button that is on; empty while no tool is.
    static QString selectedTitle(const EditorState& state);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolGroup(QHBoxLayout* layout);
    void press(ToolButton button);
    void refresh();

    EditorState& m_state;
    QList<ToolbarIconButton*> m_toolButtons;
    EditorStyleGroup* m_styleGroup = nullptr;
    ToolbarZoneDivider* m_actionDivider = nullptr;
    QWidget* m_actionGroup = nullptr;
    QHBoxLayout* m_actionGroupLayout = nullptr;
};
