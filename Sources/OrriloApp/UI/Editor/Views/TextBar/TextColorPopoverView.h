#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

class EditorColorWell;
class EditorState;
class QGridLayout;
class QHBoxLayout;
class TextColorSwatchButton;

// The text bar's colour popover: the palette's nine colours in rows of six, each ringed while it is
// the current colour; a swatch applies its colour and closes the popover. Below them the "Custom"
// row for any colour.
class TextColorPopoverView : public QWidget
{
    Q_OBJECT

public:
    static QColor panelFill() { return QColor(0, 0, 0, 235); }
    static QColor panelBorder() { return QColor(255, 255, 255, 31); }

    explicit TextColorPopoverView(EditorState& state, QWidget* parent = nullptr);

    const QList<TextColorSwatchButton*>& swatches() const { return m_swatches; }
    EditorColorWell* colorWell() const { return m_colorWell; }

signals:
    // A palette colour was chosen: the popover is done.
    void colorChosen();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    EditorState& m_state;
    QList<TextColorSwatchButton*> m_swatches;
    QHBoxLayout* m_customRow = nullptr;
    EditorColorWell* m_colorWell = nullptr;
};
