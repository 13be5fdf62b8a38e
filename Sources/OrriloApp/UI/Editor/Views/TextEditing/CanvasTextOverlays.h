#pragma once

#include <QObject>
#include <QRectF>
#include <QSizeF>

class EditorState;
class FloatingTextBar;
class InlineTextEditorView;
class QWidget;

// The canvas's text layers above the annotations: the inline text box while the editor holds an
// inline text anchor, and above it the floating text bar while text controls are shown and there
// is text to attach it to. The canvas calls sync() whenever its layout or the editor changed.
class CanvasTextOverlays : public QObject
{
    Q_OBJECT

public:
    CanvasTextOverlays(EditorState& state, QWidget* canvas);

    // Places, shows or removes both layers for the image drawn in `imageRect` on a canvas of
    // `canvasSize` points.
    void sync(const QRectF& imageRect, const QSizeF& canvasSize);

    InlineTextEditorView* textBox() const { return m_textBox; }
    FloatingTextBar* textBar() const { return m_textBar; }

private:
    void placeTextViewBeforeBar();

    EditorState& m_state;
    // Children of the canvas, as this object is.
    InlineTextEditorView* m_textBox = nullptr;
    FloatingTextBar* m_textBar = nullptr;
};
