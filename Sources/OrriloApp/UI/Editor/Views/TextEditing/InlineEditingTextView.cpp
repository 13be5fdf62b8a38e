#include "UI/Editor/Views/TextEditing/InlineEditingTextView.h"

#include "UI/Editor/Text/EditorTextLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

Qt::Alignment qtAlignment(EditorTextAlignment alignment)
{
    switch (alignment) {
    case EditorTextAlignment::center:
        return Qt::AlignHCenter;
    case EditorTextAlignment::trailing:
        return Qt::AlignRight;
    case EditorTextAlignment::leading:
        break;
    }
    return Qt::AlignLeft;
}

} // namespace

InlineEditingTextView::InlineEditingTextView(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("InlineEditingTextView"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTabChangesFocus(false);
    setBackgroundVisible(false);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setContentsMargins(0, 0, 0, 0);
    setViewportMargins(0, 0, 0, 0);
    document()->setDocumentMargin(0);
    // Font points are laid out as logical pixels, as the canvas's text boxes are.
    document()->documentLayout()->setPaintDevice(const_cast<QPaintDevice*>(EditorTextLayout::referenceDevice()));
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    setPalette(colors);
    setCursorWidth(0);
    m_caretBlink.setInterval(QApplication::cursorFlashTime() > 0 ? QApplication::cursorFlashTime() / 2 : 500);
    connect(&m_caretBlink, &QTimer::timeout, this, &InlineEditingTextView::blinkCaret);
    // Typing and moving the caret show it at once.
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        m_caretOn = true;
        if (m_caretBlink.isActive())
            m_caretBlink.start();
        viewport()->update();
    });
    connect(this, &QPlainTextEdit::textChanged, this, &InlineEditingTextView::keepTopLineInView);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &InlineEditingTextView::keepTopLineInView);
}

void InlineEditingTextView::applyActiveEditorStyle(const QFont& font, const QColor& textColor,
                                                   EditorTextAlignment alignment)
{
    if (this->font() != font || document()->defaultFont() != font) {
        setFont(font);
        document()->setDefaultFont(font);
        applyLayoutWidth();
    }
    if (m_textColor != textColor || palette().color(QPalette::Text) != textColor) {
        m_textColor = textColor;
        QPalette colors = palette();
        // The caret is drawn in the text colour.
        colors.setColor(QPalette::Text, textColor);
        colors.setColor(QPalette::WindowText, textColor);
        colors.setColor(QPalette::Base, Qt::transparent);
        setPalette(colors);
    }
    m_alignment = alignment;
    QTextOption option = document()->defaultTextOption();
    if (option.alignment() != qtAlignment(alignment)) {
        option.setAlignment(qtAlignment(alignment));
        document()->setDefaultTextOption(option);
        // Existing paragraphs take the alignment too.
        QTextCursor all(document());
        all.select(QTextCursor::Document);
        QTextBlockFormat block;
        block.setAlignment(qtAlignment(alignment));
        all.mergeBlockFormat(block);
    }
    viewport()->update();
}

void InlineEditingTextView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        if (onCommit)
            onCommit();
        return;
    case Qt::Key_Escape:
        event->accept();
        if (onCancel)
            onCancel();
        return;
    default:
        QPlainTextEdit::keyPressEvent(event);
    }
}

void InlineEditingTextView::blinkCaret()
{
    m_caretOn = !m_caretOn;
    viewport()->update(cursorRect().adjusted(-caretWidth, 0, caretWidth, 0));
}

void InlineEditingTextView::paintEvent(QPaintEvent* event)
{
    QPlainTextEdit::paintEvent(event);
    if (!hasFocus() || !m_caretOn || textCursor().hasSelection())
        return;
    QPainter painter(viewport());
    const QRect caret = cursorRect();
    painter.fillRect(QRectF(caret.left(), caret.top(), caretWidth, caret.height()), m_textColor);
}

void InlineEditingTextView::focusInEvent(QFocusEvent* event)
{
    m_caretOn = true;
    m_caretBlink.start();
    QPlainTextEdit::focusInEvent(event);
    emit editingDidBegin();
}

void InlineEditingTextView::focusOutEvent(QFocusEvent* event)
{
    m_caretBlink.stop();
    QPlainTextEdit::focusOutEvent(event);
    // A menu opened over the view, or another window in front: typing resumes here afterwards.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    emit editingDidEnd();
}

QString InlineEditingTextView::pastableText(const QString& text)
{
    QString cleaned;
    cleaned.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            cleaned.append(QLatin1Char('\n'));
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            cleaned.append(QLatin1Char('\n'));
            continue;
        }
        if (c == QLatin1Char('\n') || c == QLatin1Char('\t') || c.category() != QChar::Other_Control)
            cleaned.append(c);
    }
    return cleaned;
}

bool InlineEditingTextView::canInsertFromMimeData(const QMimeData* source) const { return source->hasText(); }

void InlineEditingTextView::insertFromMimeData(const QMimeData* source)
{
    // Styled text arrives as its plain text, in the editor's font and colour.
    if (!source->hasText())
        return;
    insertPlainText(pastableText(source->text()));
    ensureCursorVisible();
}

void InlineEditingTextView::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    applyLayoutWidth();
    keepTopLineInView();
}

void InlineEditingTextView::setLayoutWidth(double width)
{
    if (m_layoutWidth == width)
        return;
    m_layoutWidth = width;
    applyLayoutWidth();
}

void InlineEditingTextView::applyLayoutWidth()
{
    // The view wraps at its whole-pixel width less twice the document margin: a margin of the
    // fraction left over makes the wrapping width exactly the box's.
    double margin = 0;
    if (m_layoutWidth > 0)
        margin = std::clamp((viewport()->width() - m_layoutWidth) / 2, 0.0, 1.0);
    if (document()->documentMargin() != margin)
        document()->setDocumentMargin(margin);
}
void InlineEditingTextView::keepTopLineInView()
{
    // The box grows with the text; until it has, the first line stays at the top.
    if (verticalScrollBar()->value() != 0)
        verticalScrollBar()->setValue(0);
}
