#include "UI/Editor/Views/TextEditing/InlineTextEditorView.h"

#include "Editor/State/EditorState.h"
#include "Editor/Text/TextBoxMetrics.h"
#include "UI/Editor/Views/TextEditing/InlineEditingTextView.h"
#include "UI/Editor/Views/TextEditing/InlineEditingTextViewContainer.h"
#include "UI/Editor/Views/TextEditing/InlineTextFieldCoordinator.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

namespace {

// The outline is centred on the box's edge: half of it lies outside the frame.
constexpr int outsideMargin = 1;

} // namespace

QString InlineTextEditorView::placeholderText() { return QStringLiteral("Add text"); }

InlineTextEditorView::InlineTextEditorView(EditorState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("InlineTextEditorView"));
    hide();
}

InlineTextEditorView::~InlineTextEditorView() { delete m_container; }

InlineTextFieldView InlineTextEditorView::fieldView(const QRectF& imageRect) const
{
    EditorState* state = &m_state;
    const EditorTextStyle style = m_state.inlineTextDraftStyle();
    const EditorTextStyle shownStyle = m_state.previewScaledTextStyle(style, imageRect);
    InlineTextFieldView field;
    field.text = [state] { return state->inlineTextValue(); };
    field.setText = [state](const QString& text) { state->setInlineTextValue(text); };
    field.placeholder = placeholderText();
    field.textColor = m_state.selectedColor();
    // Laid out in image points and shown at the display scale, as the committed text box is.
    field.font = EditorState::font(style);
    field.layoutScale = TextBoxMetrics::layoutScale(style, shownStyle);
    field.placeholderFont = EditorState::font(shownStyle);
    field.alignment = style.alignment;
    field.selectAllToken = m_state.inlineTextSelectAllToken();
    field.onCommit = [state] { state->commitInlineTextIfNeeded(true); };
    field.onCancel = [state] { state->cancelInlineText(); };
    field.onFocusChange = [state](bool focused) { state->setInlineTextFocused(focused); };
    return field;
}

void InlineTextEditorView::present(const QRectF& frame, const QRectF& imageRect)
{
    const InlineTextFieldView field = fieldView(imageRect);
    m_frame = frame;
    // Whole points keep the text on the same pixel grid as the committed text box.
    const QRect inner(int(std::round(frame.left())), int(std::round(frame.top())), int(std::ceil(frame.width())),
                      int(std::ceil(frame.height())));
    setGeometry(inner.adjusted(-outsideMargin, -outsideMargin, outsideMargin, outsideMargin));
    if (!m_container) {
        m_coordinator = std::make_unique<InlineTextFieldCoordinator>(field);
        m_container = field.makeView(*m_coordinator, this);
        // Named by its placeholder, which shows only while it is empty.
        m_container->textView()->setAccessibleName(field.placeholder);
    }
    m_container->setGeometry(QRect(QPoint(outsideMargin, outsideMargin), inner.size()));
    m_container->textView()->setLayoutWidth(frame.width());
    if (isHidden())
        show();
    m_container->show();
    field.updateView(*m_container, *m_coordinator);
}

void InlineTextEditorView::dismiss()
{
    if (m_container) {
        // The keyboard goes with the box to the window: hidden with the keyboard, the box would
        // hand it on to the next Tab stop, which would then take Return.
        if (QWidget* focus = QApplication::focusWidget(); focus && m_container->isAncestorOf(focus))
            focus->clearFocus();
        // Closing may come from the text view's own key press: let it finish first.
        m_container->hide();
        m_container->deleteLater();
        m_container = nullptr;
    }
    if (m_coordinator) {
        m_coordinator.release()->deleteLater();
    }
    hide();
}

void InlineTextEditorView::paintEvent(QPaintEvent* event)
{
    // Only what is repainted is drawn: a box holding a long text is far taller than the window,
    // and each key repaints a few lines of it.
    const QRectF area = QRectF(event->rect()).adjusted(-outlineWidth, -outlineWidth, outlineWidth, outlineWidth);
    const QRectF box = QRectF(rect()).adjusted(outsideMargin, outsideMargin, -outsideMargin, -outsideMargin);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill(Qt::white);
    fill.setAlphaF(float(backgroundOpacity));
    painter.fillRect(box & area, fill);
    // The outline centred on the box's edge, with mitred corners: the ring between the box grown and
    // shrunk by half its width. Both rectangles are cut at the same rows, which cancel out.
    const double half = outlineWidth / 2;
    QPainterPath outline;
    outline.addRect(box.adjusted(-half, -half, half, half) & area);
    if (const QRectF inner = box.adjusted(half, half, -half, -half) & area; !inner.isEmpty())
        outline.addRect(inner);
    QColor accent = palette().color(QPalette::Highlight);
    accent.setAlphaF(float(outlineOpacity));
    painter.fillPath(outline, accent);
}
