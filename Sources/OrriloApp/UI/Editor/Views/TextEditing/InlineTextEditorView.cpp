#include "UI/Editor/Views/TextEditing/InlineTextEditorView.h"

#include "Editor/State/EditorState.h"
#include "Editor/Text/TextBoxMetrics.h"
#include "UI/Editor/Views/TextEditing/InlineEditingTextView.h"
#include "UI/Editor/Views/TextEditing/InlineEditingTextViewContainer.h"
#include "UI/Editor/Views/TextEditing/InlineTextFieldCoordinator.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <cstring>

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
    const QImage& image = chrome();
    QPainter painter(this);
    // One rectangle at a time: an image copied into a plain rectangle is a straight copy.
    for (const QRect& area : event->region()) {
        painter.setClipRect(area);
        painter.drawImage(QPointF(0, 0), image);
    }
}

const QImage& InlineTextEditorView::chrome()
{
    const double ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    const QColor accent = palette().color(QPalette::Highlight);
    if (m_chrome.size() == pixels && m_chrome.devicePixelRatio() == ratio && m_chromeAccent == accent)
        return m_chrome;
    m_chromeAccent = accent;
    // Every row between the top and bottom edges is the same: paint a short box (the outline and a
    // row of the middle) and repeat its middle row.
    const int sampleHeight = std::min(height(), 4 * outsideMargin + 3);
    QImage sample((QSizeF(width(), sampleHeight) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    sample.setDevicePixelRatio(ratio);
    sample.fill(Qt::transparent);
    {
        QPainter painter(&sample);
        paintChrome(painter, QSize(width(), sampleHeight));
    }
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    const int rows = image.height();
    const int middle = sample.height() / 2;
    const int below = sample.height() - middle - 1;
    const size_t rowBytes = size_t(std::min(image.bytesPerLine(), sample.bytesPerLine()));
    for (int row = 0; row < rows; ++row) {
        int source = middle;
        if (row < middle)
            source = row;
        else if (row >= rows - below)
            source = sample.height() - (rows - row);
        std::memcpy(image.scanLine(row), sample.constScanLine(std::clamp(source, 0, sample.height() - 1)), rowBytes);
    }
    m_chrome = image;
    return m_chrome;
}

void InlineTextEditorView::paintChrome(QPainter& painter, const QSize& size) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box =
        QRectF(QPointF(0, 0), QSizeF(size)).adjusted(outsideMargin, outsideMargin, -outsideMargin, -outsideMargin);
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
