#pragma once

#include <QPointer>
#include <QWidget>

class ColorPopoverView;
class EditorState;
class Popover;
class ThicknessPopoverView;
class ToolbarColorSwatchButton;
class ToolbarThicknessButton;

// The toolbar's middle group: the stroke-width button (while a stroke tool's properties are shown)
// and the colour chip, each opening its popover. The popovers are open exactly while the editor's
// flags say so: the buttons flip the flags, a click outside a popover clears its flag.
class EditorStyleGroup : public QWidget
{
    Q_OBJECT

public:
    static constexpr int spacing = 3;

    explicit EditorStyleGroup(EditorState& state, QWidget* parent = nullptr);
    ~EditorStyleGroup() override;

    ToolbarThicknessButton* thicknessButton() const { return m_thicknessButton; }
    ToolbarColorSwatchButton* colorButton() const { return m_colorButton; }
    // The popovers, once they have been opened.
    Popover* thicknessPopover() const { return m_thicknessPopover; }
    Popover* colorPopover() const { return m_colorPopover; }
    ThicknessPopoverView* thicknessPopoverView() const { return m_thicknessView; }
    ColorPopoverView* colorPopoverView() const { return m_colorView; }

private:
    void refresh();
    void syncThicknessPopover();
    void syncColorPopover();
    void showPopover(Popover& popover, QWidget* anchor);

    EditorState& m_state;
    ToolbarThicknessButton* m_thicknessButton = nullptr;
    ToolbarColorSwatchButton* m_colorButton = nullptr;
    Popover* m_thicknessPopover = nullptr;
    Popover* m_colorPopover = nullptr;
    ThicknessPopoverView* m_thicknessView = nullptr;
    ColorPopoverView* m_colorView = nullptr;
};
