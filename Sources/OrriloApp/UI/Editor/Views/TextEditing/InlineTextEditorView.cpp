#include "UI/Editor/Views/TextEditing/InlineTextEditorView.h"

#include "UI/Editor/State/EditorState.h"
#include "UI/Editor/Views/TextEditing/InlineEditingTextView.h"
#include "UI/Editor/Views/TextEditing/InlineEditingTextViewContainer.h"
#include "UI/Editor/Views/TextEditing/InlineTextFieldCoordinator.h"

#include <QPainter>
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
    const EditorTextStyle style = m_state.previewScaledTextStyle(m_state.inlineTextDraftStyle(), imageRect);
    InlineTextFieldView field;
    field.text = [state] { return state->inlineTextValue(); };
    field.setText = [state](const QString& text) { state->setInlineTextValue(text); };
    field.placeholder = placeholderText();
    field.textColor = m_state.selectedColor();
    field.font = EditorState::font(style);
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

void InlineTextEditorView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(outsideMargin, outsideMargin, -outsideMargin, -outsideMargin);
    QColor fill(Qt::white);
    fill.setAlphaF(float(backgroundOpacity));
    painter.fillRect(box, fill);
    QColor accent = palette().color(QPalette::Highlight);
    accent.setAlphaF(float(outlineOpacity));
    QPen outline(accent, outlineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    outline.setMiterLimit(10);
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
}
