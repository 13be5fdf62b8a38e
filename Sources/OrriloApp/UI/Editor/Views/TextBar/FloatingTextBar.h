#pragma once

#include "Editor/Model/EditorTextAlignment.h"

#include <QRectF>
#include <QWidget>

class EditorState;
class FloatingTextMenuButton;
class FloatingTextToggle;
class Popover;
class TextColorButton;
class TextColorPopoverView;

// The dark formatting bar that floats over the canvas above (or below) the text being typed or the
// selected text annotation: text colour with its palette popover, font, size, bold, italic and
// alignment. It covers its whole placement frame, so a press beside the bar inside the frame is
// taken too and never reaches the canvas. Every change goes through the editor's text-style
// operations; a click on its controls leaves the keyboard with the text being typed, while Tab
// reaches them when no text is being typed.
class FloatingTextBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int barHeight = 44;
    static constexpr int horizontalPadding = 10;
    static constexpr int spacing = 8;
    static constexpr double cornerRadius = 14;

    FloatingTextBar(EditorState& state, QWidget* parent);
    ~FloatingTextBar() override;

    // Shows the bar centred in its placement frame (canvas points, the parent's coordinates).
    void present(const QRectF& placementFrame);
    // Hides the bar and closes its popover.
    void dismiss();

    QWidget* body() const { return m_body; }
    TextColorButton* colorButton() const { return m_colorButton; }
    FloatingTextMenuButton* fontMenu() const { return m_fontMenu; }
    FloatingTextMenuButton* sizeMenu() const { return m_sizeMenu; }
    FloatingTextToggle* boldToggle() const { return m_bold; }
    FloatingTextToggle* italicToggle() const { return m_italic; }
    FloatingTextMenuButton* alignmentMenu() const { return m_alignmentMenu; }
    Popover* colorPopover() const { return m_colorPopover; }
    TextColorPopoverView* colorPopoverView() const { return m_colorView; }

    // The text of the size menu's label: the size with its fraction dropped.
    static QString sizeLabel(double size);
    static QString alignmentTitle(EditorTextAlignment alignment);
    static QString alignmentSymbol(EditorTextAlignment alignment);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void buildMenus();
    void refresh();
    void syncColorPopover();

    EditorState& m_state;
    QWidget* m_body = nullptr;
    TextColorButton* m_colorButton = nullptr;
    FloatingTextMenuButton* m_fontMenu = nullptr;
    FloatingTextMenuButton* m_sizeMenu = nullptr;
    FloatingTextToggle* m_bold = nullptr;
    FloatingTextToggle* m_italic = nullptr;
    FloatingTextMenuButton* m_alignmentMenu = nullptr;
    Popover* m_colorPopover = nullptr;
    TextColorPopoverView* m_colorView = nullptr;
};
