#pragma once

#include "Editor/Model/EditorTextStyle.h"
#include "Editor/State/EditorStatePart.h"

#include <QColor>

// The style the next annotation is drawn with: colour, stroke width, fill and the text style.
class EditorToolStyle : public EditorStatePart
{
public:
    using EditorStatePart::EditorStatePart;

    QColor selectedColor() const { return m_selectedColor; }
    void setSelectedColor(const QColor& color) { assign(m_selectedColor, color); }
    double lineWidth() const { return m_lineWidth; }
    bool setLineWidth(double width) { return assign(m_lineWidth, width); }
    bool shapeFillEnabled() const { return m_shapeFillEnabled; }
    bool setShapeFillEnabled(bool enabled) { return assign(m_shapeFillEnabled, enabled); }
    double shapeFillOpacity() const { return m_shapeFillOpacity; }
    bool setShapeFillOpacity(double opacity) { return assign(m_shapeFillOpacity, opacity); }
    // The width kept for the stroke tools while another tool shows its own.
    double strokeToolLineWidth() const { return m_strokeToolLineWidth; }
    void setStrokeToolLineWidth(double width) { assign(m_strokeToolLineWidth, width); }
    // The style of the next text box, and of a text annotation that carries none.
    EditorTextStyle textStyle() const { return m_textStyle; }
    void setTextStyle(const EditorTextStyle& style) { assign(m_textStyle, style); }

private:
    QColor m_selectedColor = Qt::black;
    double m_lineWidth = 5;
    bool m_shapeFillEnabled = false;
    double m_shapeFillOpacity = 1.0;
    double m_strokeToolLineWidth = 5;
    EditorTextStyle m_textStyle;
};
