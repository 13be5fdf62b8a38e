#include "UI/Editor/Views/TextEditing/InlineEditingTextView.h"

#include "Editor/Text/EditorTextLayout.h"
#include "Editor/Text/TextAlignmentFlags.h"
#include "UI/Editor/Views/TextEditing/DeferredParagraphLayout.h"
#include "UI/Editor/Views/TextEditing/InlineTextLines.h"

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
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

// Paragraphs are laid out the base class's way while it does work that reads their lines.
class LayingOutParagraphs
{
public:
    explicit LayingOutParagraphs(DeferredParagraphLayout& layout) : m_layout(layout), m_was(layout.isLayingOut())
    {
        m_layout.setLayingOut(true);
    }
    ~LayingOutParagraphs() { m_layout.setLayingOut(m_was); }
    LayingOutParagraphs(const LayingOutParagraphs&) = delete;
    LayingOutParagraphs& operator=(const LayingOutParagraphs&) = delete;

private:
    DeferredParagraphLayout& m_layout;
    bool m_was;
};

// Keys that move the caret by characters, words, lines or pages read the lines of the paragraphs
// they move through; keys that put text in or take it out do not.
bool movesTheCaret(const QKeyEvent& event)
{
    static const QKeySequence::StandardKey moves[] = {
        QKeySequence::MoveToNextChar,        QKeySequence::MoveToPreviousChar,  QKeySequence::MoveToNextWord,
        QKeySequence::MoveToPreviousWord,    QKeySequence::MoveToNextLine,      QKeySequence::MoveToPreviousLine,
        QKeySequence::MoveToNextPage,        QKeySequence::MoveToPreviousPage,  QKeySequence::MoveToStartOfLine,
        QKeySequence::MoveToEndOfLine,       QKeySequence::MoveToStartOfBlock,  QKeySequence::MoveToEndOfBlock,
        QKeySequence::MoveToStartOfDocument, QKeySequence::MoveToEndOfDocument, QKeySequence::SelectNextChar,
        QKeySequence::SelectPreviousChar,    QKeySequence::SelectNextWord,      QKeySequence::SelectPreviousWord,
        QKeySequence::SelectNextLine,        QKeySequence::SelectPreviousLine,  QKeySequence::SelectNextPage,
        QKeySequence::SelectPreviousPage,    QKeySequence::SelectStartOfLine,   QKeySequence::SelectEndOfLine,
        QKeySequence::SelectStartOfBlock,    QKeySequence::SelectEndOfBlock,    QKeySequence::SelectStartOfDocument,
        QKeySequence::SelectEndOfDocument,   QKeySequence::DeleteEndOfLine,     QKeySequence::DeleteCompleteLine,
    };
    return std::any_of(std::begin(moves), std::end(moves),
                       [&](QKeySequence::StandardKey key) { return event.matches(key); });
}

// Events on the view that find their place in paragraphs' lines.
bool placedInLines(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

InlineEditingTextView::InlineEditingTextView(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("InlineEditingTextView"));
    auto* document = new QTextDocument(this);
    m_paragraphs = new DeferredParagraphLayout(document);
    document->setDocumentLayout(m_paragraphs);
    setDocument(document);
    m_lines = std::make_unique<InlineTextLines>([this] { return plainText(); });
    m_paragraphs->paragraphHeight = [this](const QTextBlock& paragraph) { return m_lines->paragraphHeight(paragraph); };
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
    document->setDocumentMargin(0);
    // Font points are laid out as logical pixels, as the canvas's text boxes are.
    m_paragraphs->setPaintDevice(const_cast<QPaintDevice*>(EditorTextLayout::referenceDevice()));
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    setPalette(colors);
    setCursorWidth(0);
    restyleLines();
    m_caretBlink.setInterval(QApplication::cursorFlashTime() > 0 ? QApplication::cursorFlashTime() / 2 : 500);
    connect(&m_caretBlink, &QTimer::timeout, this, &InlineEditingTextView::blinkCaret);
    connect(document, &QTextDocument::contentsChange, this, [this](int position, int, int) {
        m_plainTextStale = true;
        m_lines->noteChange();
        noteChange(position);
    });
    // Typing and moving the caret show it at once.
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        m_caretOn = true;
        if (m_caretBlink.isActive())
            m_caretBlink.start();
        const QRectF caret = shownCursorRect();
        viewport()->update(m_shownCaret.united(caret).toAlignedRect().adjusted(-caretWidth, 0, caretWidth, 0));
        m_shownCaret = caret;
    });
    connect(this, &QPlainTextEdit::selectionChanged, viewport(), qOverload<>(&QWidget::update));
    connect(this, &QPlainTextEdit::textChanged, this, &InlineEditingTextView::keepTopLineInView);
    // The box is sized to the text: nothing scrolls, even where lines laid out in image points reach
    // past the view's own measure. The vertical bar holds only the line at the view's top.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int minimum, int maximum) {
        if (minimum != m_topLine || maximum != m_topLine)
            keepTopLineInView();
    });
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        if (maximum != 0)
            horizontalScrollBar()->setRange(0, 0);
    });
    // Moving the caret out of view moves the base class's top paragraph; it goes back.
    connect(this, &QPlainTextEdit::updateRequest, this, [this] {
        if (firstVisibleBlock().blockNumber() != m_topParagraph)
            keepTopLineInView();
    });
    takeOverRepaints();
}

InlineEditingTextView::~InlineEditingTextView() = default;

void InlineEditingTextView::takeOverRepaints()
{
    // The base class repaints a whole paragraph for every key, and in layout units; here only the
    // lines a change can move are repainted, where they are shown. Where the text control cannot be
    // found, every change repaints the whole view (slower, still correct).
    connect(this, &QPlainTextEdit::textChanged, this, &InlineEditingTextView::repaintChangedLines);
    QObject* control = nullptr;
    for (QObject* child : children()) {
        if (child->inherits("QWidgetTextControl")) {
            control = child;
            break;
        }
    }
    if (!control
        || !QObject::disconnect(control, SIGNAL(updateRequest(QRectF)), this, SLOT(_q_repaintContents(QRectF))))
        return;
    m_ownsRepaints = true;
    // A new width moves everything.
    connect(m_paragraphs, &QAbstractTextDocumentLayout::update, viewport(), qOverload<>(&QWidget::update));
}

void InlineEditingTextView::noteChange(int position)
{
    m_changeFrom = m_changeFrom < 0 ? position : std::min(m_changeFrom, position);
}

void InlineEditingTextView::repaintChangedLines()
{
    const int from = m_changeFrom;
    m_changeFrom = -1;
    if (from < 0)
        return;
    if (m_composing || !m_ownsRepaints) {
        viewport()->update();
        return;
    }
    const WrappedTextLines& lines = m_lines->through((viewport()->height() - shownOrigin().y()) / m_scale);
    // A shorter word may move up to the line before.
    const int first = std::max(0, lines.firstLineOfLastChange() - 1);
    const double top = first < lines.lineCount() ? lines.line(first).top : lines.height();
    double bottom = std::numeric_limits<double>::infinity();
    const int last = lines.firstLineOfLastChange() + lines.linesBrokenByLastChange() - 1;
    if (!lines.lastChangeMovedLinesBelow() && last < lines.lineCount())
        bottom = lines.line(last).top + lines.line(last).height;
    const double shownTop = shownOrigin().y() + top * m_scale;
    const double shownBottom = std::min(shownOrigin().y() + bottom * m_scale, double(viewport()->height()));
    if (shownBottom < 0 || shownTop > viewport()->height())
        return;
    viewport()->update(QRect(0, int(std::floor(shownTop)), viewport()->width(),
                             int(std::ceil(shownBottom)) - int(std::floor(shownTop)) + 1));
}

double InlineEditingTextView::shownInset() const
{
    // The fraction of a point by which the whole-pixel view is wider than the box, split on both
    // sides as the committed text box is placed.
    const double width = m_layoutWidth > 0 ? m_layoutWidth : viewport()->width();
    return std::clamp((viewport()->width() - width) / 2, 0.0, 1.0);
}

QPointF InlineEditingTextView::shownOrigin() const
{
    // The box's top lies above a view that shows a band further down.
    return QPointF(shownInset(), shownInset() - m_shownTop);
}

QPointF InlineEditingTextView::layoutOrigin() const
{
    // Where the first line starts in the base class's layout units: the base class places the
    // paragraph at the view's top, the paragraphs before it lie above.
    const QTextBlock top = firstVisibleBlock();
    return blockBoundingGeometry(top).topLeft() + contentOffset()
           + QPointF(document()->documentMargin(), -m_lines->paragraphTop(top));
}

QPointF InlineEditingTextView::layoutPosition(const QPointF& shown) const
{
    return layoutOrigin() + (shown - shownOrigin()) / m_scale;
}

QRectF InlineEditingTextView::shownRect(const QRectF& layoutRect) const
{
    const QPointF topLeft = shownOrigin() + (layoutRect.topLeft() - layoutOrigin()) * m_scale;
    return QRectF(topLeft, layoutRect.size() * m_scale);
}

QRectF InlineEditingTextView::shownCaretAt(int position) const
{
    // The base class lays out the paragraph an input method composes in.
    if (m_composing) {
        QTextCursor cursor(document());
        cursor.setPosition(std::clamp(position, 0, document()->characterCount() - 1));
        return shownRect(QRectF(cursorRect(cursor)));
    }
    const double lowest = (viewport()->height() - shownOrigin().y()) / m_scale;
    const int index = m_lines->lineAt(position, lowest);
    const WrappedTextLines& lines = m_lines->through(0);
    if (index < 0)
        return QRectF(shownOrigin().x(), viewport()->height() + 1, 0, 1);
    const WrappedTextLines::Placement line = lines.line(index);
    const QPointF at(lines.cursorX(index, position), line.top);
    return QRectF(shownOrigin() + at * m_scale, QSizeF(0, line.height * m_scale));
}

const QString& InlineEditingTextView::plainText() const
{
    if (m_plainTextStale) {
        m_plainText = toPlainText();
        m_plainTextStale = false;
    }
    return m_plainText;
}

QRectF InlineEditingTextView::shownCursorRect() const { return shownCaretAt(textCursor().position()); }

QList<int> InlineEditingTextView::shownLineStarts() const
{
    const double lowest = (viewport()->height() - shownOrigin().y()) / m_scale;
    return m_lines->through(lowest).lineStarts();
}

std::unique_ptr<QMouseEvent> InlineEditingTextView::inLayoutUnits(const QMouseEvent& event) const
{
    auto mapped = std::make_unique<QMouseEvent>(event.type(), layoutPosition(event.position()), event.scenePosition(),
                                                event.globalPosition(), event.button(), event.buttons(),
                                                event.modifiers(), event.pointingDevice());
    mapped->setTimestamp(event.timestamp());
    return mapped;
}

bool InlineEditingTextView::viewportEvent(QEvent* event)
{
    if (!placedInLines(event->type()))
        return QPlainTextEdit::viewportEvent(event);
    const LayingOutParagraphs layingOut(*m_paragraphs);
    return QPlainTextEdit::viewportEvent(event);
}

void InlineEditingTextView::mousePressEvent(QMouseEvent* event)
{
    const std::unique_ptr<QMouseEvent> mapped = inLayoutUnits(*event);
    QPlainTextEdit::mousePressEvent(mapped.get());
    event->setAccepted(mapped->isAccepted());
}

void InlineEditingTextView::mouseMoveEvent(QMouseEvent* event)
{
    const std::unique_ptr<QMouseEvent> mapped = inLayoutUnits(*event);
    QPlainTextEdit::mouseMoveEvent(mapped.get());
    event->setAccepted(mapped->isAccepted());
}

void InlineEditingTextView::mouseReleaseEvent(QMouseEvent* event)
{
    const std::unique_ptr<QMouseEvent> mapped = inLayoutUnits(*event);
    QPlainTextEdit::mouseReleaseEvent(mapped.get());
    event->setAccepted(mapped->isAccepted());
}

void InlineEditingTextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const std::unique_ptr<QMouseEvent> mapped = inLayoutUnits(*event);
    QPlainTextEdit::mouseDoubleClickEvent(mapped.get());
    event->setAccepted(mapped->isAccepted());
}

void InlineEditingTextView::inputMethodEvent(QInputMethodEvent* event)
{
    {
        const LayingOutParagraphs layingOut(*m_paragraphs);
        QPlainTextEdit::inputMethodEvent(event);
    }
    // While text is composed, the paragraph holding it is laid out the base class's way.
    m_composing = !textCursor().block().layout()->preeditAreaText().isEmpty();
    m_paragraphs->setLayingOut(m_composing);
    // Composed text changes no document text, so no change repaints it.
    viewport()->update();
}

QVariant InlineEditingTextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query != Qt::ImCursorRectangle && query != Qt::ImAnchorRectangle)
        return QPlainTextEdit::inputMethodQuery(query);
    // Input method windows open beside the caret as shown.
    const QTextCursor cursor = textCursor();
    return shownCaretAt(query == Qt::ImCursorRectangle ? cursor.position() : cursor.anchor())
        .translated(viewport()->pos());
}

void InlineEditingTextView::scrollContentsBy(int dx, int dy)
{
    // The base class takes the bar's line as the view's top; pixels moved in layout units would land
    // in the wrong place at any other scale: draw again instead.
    viewport()->setUpdatesEnabled(false);
    QPlainTextEdit::scrollContentsBy(dx, dy);
    viewport()->setUpdatesEnabled(true);
    viewport()->update();
}

void InlineEditingTextView::applyActiveEditorStyle(const QFont& font, const QColor& textColor,
                                                   EditorTextAlignment alignment)
{
    // The box applies its style again at every change of the editor, typing included: only a style
    // that changed redraws the text.
    bool changed = false;
    if (this->font() != font || document()->defaultFont() != font) {
        setFont(font);
        document()->setDefaultFont(font);
        applyLayoutWidth();
        changed = true;
    }
    if (m_textColor != textColor || palette().color(QPalette::Text) != textColor) {
        m_textColor = textColor;
        QPalette colors = palette();
        // The caret is drawn in the text colour.
        colors.setColor(QPalette::Text, textColor);
        colors.setColor(QPalette::WindowText, textColor);
        colors.setColor(QPalette::Base, Qt::transparent);
        setPalette(colors);
        changed = true;
    }
    changed = changed || m_alignment != alignment;
    m_alignment = alignment;
    QTextOption option = document()->defaultTextOption();
    if (option.alignment() != textAlignmentFlags(alignment)) {
        option.setAlignment(textAlignmentFlags(alignment));
        document()->setDefaultTextOption(option);
        // Existing paragraphs take the alignment too.
        QTextCursor all(document());
        all.select(QTextCursor::Document);
        QTextBlockFormat block;
        block.setAlignment(textAlignmentFlags(alignment));
        all.mergeBlockFormat(block);
        changed = true;
    }
    if (!changed)
        return;
    restyleLines();
    keepTopLineInView();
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
        break;
    }
    if (!movesTheCaret(*event)) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    const LayingOutParagraphs layingOut(*m_paragraphs);
    QPlainTextEdit::keyPressEvent(event);
}

void InlineEditingTextView::blinkCaret()
{
    m_caretOn = !m_caretOn;
    viewport()->update(shownCursorRect().toAlignedRect().adjusted(-caretWidth, 0, caretWidth, 0));
}

void InlineEditingTextView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    // Only what is repainted is drawn; the lines know which of them meet it.
    painter.setClipRect(event->rect());
    painter.setPen(m_textColor);
    const QTextCursor cursor = textCursor();
    if (m_composing) {
        paintLaidOutParagraphs(painter, event->rect());
    } else {
        QTextCharFormat selected;
        const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
        selected.setBackground(palette().brush(group, QPalette::Highlight));
        selected.setForeground(palette().brush(group, QPalette::HighlightedText));
        const double bottom = (event->rect().bottom() + 1 - shownOrigin().y()) / m_scale;
        const WrappedTextLines& lines = m_lines->through(bottom);
        painter.translate(shownOrigin());
        painter.scale(m_scale, m_scale);
        lines.draw(painter, QPointF(0, 0), cursor.selectionStart(), cursor.selectionEnd(), selected);
        painter.resetTransform();
    }

    if (!hasFocus() || !m_caretOn || cursor.hasSelection())
        return;
    const QRectF caret = shownCursorRect();
    painter.fillRect(QRectF(std::round(caret.left()), caret.top(), caretWidth, caret.height()), m_textColor);
}

void InlineEditingTextView::paintLaidOutParagraphs(QPainter& painter, const QRect& area)
{
    const QRectF clip =
        QRectF(layoutPosition(area.topLeft()), layoutPosition(area.bottomRight())).adjusted(-1, -1, 1, 1);
    painter.save();
    painter.translate(shownOrigin());
    painter.scale(m_scale, m_scale);
    painter.translate(-layoutOrigin());
    const QTextCursor cursor = textCursor();
    QTextCharFormat selected;
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    selected.setBackground(palette().brush(group, QPalette::Highlight));
    selected.setForeground(palette().brush(group, QPalette::HighlightedText));
    QPointF offset = contentOffset();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        // The last paragraph's bounds lose the bottom margin, which is below zero where the text is
        // shown smaller than laid out: the lines themselves say how far it reaches.
        const double advance = blockBoundingRect(block).height();
        const QRectF bounds(offset, QSizeF(1, block.layout()->boundingRect().bottom()));
        if (bounds.top() > clip.bottom())
            break;
        offset.ry() += advance;
        if (!block.isVisible() || bounds.bottom() < clip.top())
            continue;
        QList<QTextLayout::FormatRange> selections;
        if (cursor.hasSelection()) {
            const int start = std::max(cursor.selectionStart() - block.position(), 0);
            const int end = std::min(cursor.selectionEnd() - block.position(), block.length());
            if (start < end)
                selections.append(QTextLayout::FormatRange{start, end - start, selected});
        }
        block.layout()->draw(&painter, bounds.topLeft(), selections, clip);
    }
    painter.restore();
}

void InlineEditingTextView::focusInEvent(QFocusEvent* event)
{
    viewport()->update();
    m_caretOn = true;
    m_caretBlink.start();
    QPlainTextEdit::focusInEvent(event);
    emit editingDidBegin();
}

void InlineEditingTextView::focusOutEvent(QFocusEvent* event)
{
    viewport()->update();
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

void InlineEditingTextView::setLayoutScale(double scale)
{
    scale = scale > 0 ? scale : 1;
    if (m_scale == scale)
        return;
    m_scale = scale;
    applyLayoutWidth();
    viewport()->update();
}

void InlineEditingTextView::setShownTop(int top)
{
    if (m_shownTop == top)
        return;
    m_shownTop = top;
    keepTopLineInView();
    viewport()->update();
}

void InlineEditingTextView::applyLayoutWidth()
{
    // The view wraps at its whole-pixel width less twice the document margin: a margin of half the
    // difference (below zero where the box in layout units is wider than the view) makes the
    // wrapping width exactly the box's in layout units.
    const double width = m_layoutWidth > 0 ? m_layoutWidth : viewport()->width();
    const double margin = (viewport()->width() - width / m_scale) / 2;
    restyleLines();
    if (document()->documentMargin() == margin)
        return;
    document()->setDocumentMargin(margin);
    keepTopLineInView();
}

void InlineEditingTextView::restyleLines()
{
    const double width = m_layoutWidth > 0 ? m_layoutWidth : viewport()->width();
    m_lines->setStyle(document()->defaultFont(), m_alignment, width / m_scale);
}

void InlineEditingTextView::keepTopLineInView()
{
    // The paragraph at the view's top: the first, unless the view shows a band further down the box.
    QTextBlock paragraph = document()->firstBlock();
    if (m_shownTop > 0) {
        const double top = (m_shownTop - shownInset()) / m_scale;
        const WrappedTextLines& lines = m_lines->through(top);
        paragraph = document()->findBlock(lines.line(lines.lineAtHeight(top)).start);
    }
    const int value = paragraph.firstLineNumber();
    m_topParagraph = paragraph.blockNumber();
    m_topLine = value;
    // The bar holds that line and no other: the base class, which keeps the caret's line in view,
    // cannot move off it.
    QScrollBar* bar = verticalScrollBar();
    if (bar->minimum() != value || bar->maximum() != value)
        bar->setRange(value, value);
    if (firstVisibleBlock().blockNumber() != m_topParagraph)
        scrollContentsBy(0, 0);
}
