#include "UI/Editor/Views/TextEditing/CanvasTextOverlays.h"

#include "Editor/Interaction/InlineTextEditing.h"
#include "Editor/State/EditorState.h"
#include "UI/Editor/Views/TextBar/FloatingTextBar.h"
#include "UI/Editor/Views/TextBar/TextColorButton.h"
#include "UI/Editor/Views/TextEditing/InlineEditingTextView.h"
#include "UI/Editor/Views/TextEditing/InlineEditingTextViewContainer.h"
#include "UI/Editor/Views/TextEditing/InlineTextEditorView.h"

CanvasTextOverlays::CanvasTextOverlays(EditorState& state, QWidget* canvas)
    : QObject(canvas), m_state(state), m_textBox(new InlineTextEditorView(state, canvas)),
      m_textBar(new FloatingTextBar(state, canvas))
{
}

void CanvasTextOverlays::sync(const QRectF& imageRect, const QSizeF& canvasSize)
{
    InlineTextEditing& text = m_state.inlineText();
    if (const std::optional<QPointF> anchor = m_state.inlineTextAnchor()) {
        m_textBox->present(text.inlineTextEditorFrame(*anchor, imageRect, canvasSize), imageRect);
        placeTextViewBeforeBar();
    } else if (m_textBox->isPresented() || m_textBox->isVisible())
        m_textBox->dismiss();

    const std::optional<QRectF> barFrame =
        m_state.shouldShowTextControls() ? text.floatingTextMenuFrame(imageRect, canvasSize) : std::nullopt;
    if (barFrame)
        m_textBar->present(*barFrame);
    else if (m_textBar->isVisible())
        m_textBar->dismiss();

    // Above everything else on the canvas, the bar in front of the box. Restacking only when the
    // order is wrong spares a redraw at every key.
    const QObjectList& layers = m_textBar->parentWidget()->children();
    const qsizetype count = layers.size();
    if (count < 2 || layers[count - 1] != m_textBar || layers[count - 2] != m_textBox) {
        m_textBox->raise();
        m_textBar->raise();
    }
}

void CanvasTextOverlays::placeTextViewBeforeBar()
{
    // Each text box's view is made when the box opens, and a new widget joins the window's Tab chain
    // at its end: it is moved to the stop just before the bar that serves it.
    QWidget* view = m_textBox->container() ? m_textBox->container()->textView() : nullptr;
    QWidget* bar = m_textBar->colorButton();
    if (!view)
        return;
    QWidget* before = bar->previousInFocusChain();
    while (before != bar && before->focusPolicy() == Qt::NoFocus)
        before = before->previousInFocusChain();
    if (before != bar && before != view)
        QWidget::setTabOrder(before, view);
}
