#pragma once

#include "Editor/Model/ShapeFillPreset.h"

#include <QColor>
#include <QList>
#include <QWidget>

class EditorColorWell;
class EditorState;
class FillPresetButton;
class PaletteSwatchButton;
class QLabel;

// The colour popover's content, on a dark panel: the fill presets (while a rectangle's or an
// ellipse's properties are shown), the palette of nine colours and a "Custom" row with a colour
// well. Choices keep the popover open.
class ColorPopoverView : public QWidget
{
    Q_OBJECT

public:
    explicit ColorPopoverView(EditorState& state, QWidget* parent = nullptr);

    // The popover's panel behind this content.
    static QColor panelFill();
    static QColor panelBorder();

    const QList<FillPresetButton*>& presetButtons() const { return m_presetButtons; }
    const QList<PaletteSwatchButton*>& swatches() const { return m_swatches; }
    EditorColorWell* colorWell() const { return m_colorWell; }
    bool showsFillPresets() const;

    QSize sizeHint() const override;

signals:
    // The fill presets appeared or went: the popover's size changes.
    void contentSizeChanged();

private:
    void refresh();

    EditorState& m_state;
    QWidget* m_presetSection = nullptr;
    QList<FillPresetButton*> m_presetButtons;
    QList<PaletteSwatchButton*> m_swatches;
    EditorColorWell* m_colorWell = nullptr;
};
