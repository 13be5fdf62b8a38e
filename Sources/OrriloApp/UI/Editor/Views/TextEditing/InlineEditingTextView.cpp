#include "UI/Editor/Views/TextEditing/InlineEditingTextView.h"

#include "Editor/Text/EditorTextLayout.h"
#include "Editor/Text/TextAlignmentFlags.h"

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
    // Paragraphs below a change move.
    connect(document(), &QTextDocument::contentsChange, this, [this](int position, int, int) {
        const QTextBlock block = document()->findBlock(position);
        forgetParagraphTops(block.isValid() ? block.blockNumber() + 1 : 1);
        // The changed paragraph keeps its shaped glyphs between layout, drawing and caret placement.
        if (block.isValid())
            block.layout()->setCacheEnabled(true);
    });
    takeOverRepaints();
}

void InlineEditingTextView::takeOverRepaints()
{
    // The base class repaints a whole paragraph for every key, and in layout units; here only the
    // lines a change can move are repainted, where they are shown. Where the text control cannot be
    // found, the base class's repaints stay (slower, still correct).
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
    connect(document(), &QTextDocument::contentsChange, this, [this](int position, int, int) { noteChange(position); });
    connect(this, &QPlainTextEdit::textChanged, this, &InlineEditingTextView::repaintChangedLines);
    // A new line count or a new width moves everything below.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::update, viewport(),
            qOverload<>(&QWidget::update));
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
    const QTextBlock block = document()->findBlock(from);
    QTextLayout* layout = block.isValid() ? block.layout() : nullptr;
    if (!layout || layout->lineCount() == 0) {
        viewport()->update();
        return;
    }
    QTextLine line = layout->lineForTextPosition(from - block.position());
    int first = line.isValid() ? line.lineNumber() : layout->lineCount() - 1;
    // A shorter word may move up to the line before.
    first = std::max(0, first - 1);
    const double top = blockBoundingGeometry(block).translated(contentOffset()).top();
    const double lineTop = layout->lineAt(first).y();
    const QRectF changed(0, top + lineTop, viewport()->width() / m_scale, layout->boundingRect().bottom() - lineTop);
    const QRectF shown = shownRect(changed);
    viewport()->update(QRect(0, int(std::floor(shown.top())), viewport()->width(),
                             int(std::ceil(shown.bottom())) - int(std::floor(shown.top())) + 1));
}

QPointF InlineEditingTextView::layoutOrigin() const
{
    // Where the first line starts, in layout units: the base class places the paragraph at the
    // view's top, the paragraphs before it lie above.
    const QTextBlock top = firstVisibleBlock();
    return blockBoundingGeometry(top).topLeft() + contentOffset()
           + QPointF(document()->documentMargin(), -paragraphTop(top.blockNumber()));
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

void InlineEditingTextView::measureParagraphs(int through, double below) const
{
    QTextBlock block = document()->findBlockByNumber(int(m_paragraphTops.size()) - 1);
    while ((int(m_paragraphTops.size()) <= through || m_paragraphTops.back() <= below) && block.isValid()
           && block.next().isValid()) {
        m_paragraphTops.push_back(m_paragraphTops.back() + blockBoundingRect(block).height());
        block = block.next();
    }
}

double InlineEditingTextView::paragraphTop(int number) const
{
    measureParagraphs(number, -1);
    return m_paragraphTops[size_t(std::clamp(number, 0, int(m_paragraphTops.size()) - 1))];
}

int InlineEditingTextView::paragraphAt(double y) const
{
    measureParagraphs(0, y);
    const auto after = std::upper_bound(m_paragraphTops.begin(), m_paragraphTops.end(), y);
    return std::max(0, int(after - m_paragraphTops.begin()) - 1);
}

void InlineEditingTextView::forgetParagraphTops(int from)
{
    if (size_t(std::max(from, 1)) < m_paragraphTops.size())
        m_paragraphTops.resize(size_t(std::max(from, 1)));
}

void InlineEditingTextView::setShownTop(int top)
{
    if (m_shownTop == top)
        return;
    m_shownTop = top;
    keepTopLineInView();
    viewport()->update();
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

QRectF InlineEditingTextView::shownCursorRect() const { return shownRect(QRectF(cursorRect())); }

std::unique_ptr<QMouseEvent> InlineEditingTextView::inLayoutUnits(const QMouseEvent& event) const
{
    auto mapped = std::make_unique<QMouseEvent>(event.type(), layoutPosition(event.position()), event.scenePosition(),
                                                event.globalPosition(), event.button(), event.buttons(),
                                                event.modifiers(), event.pointingDevice());
    mapped->setTimestamp(event.timestamp());
    return mapped;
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
    QPlainTextEdit::inputMethodEvent(event);
    // Composed text changes no document text, so no change repaints it.
    viewport()->update();
}

QVariant InlineEditingTextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    QVariant value = QPlainTextEdit::inputMethodQuery(query);
    if (query != Qt::ImCursorRectangle && query != Qt::ImAnchorRectangle)
        return value;
    // Input method windows open beside the caret as shown.
    const QPointF viewportOffset = viewport()->pos();
    const QRectF shown = shownRect(value.toRectF().translated(-viewportOffset)).translated(viewportOffset);
    if (value.userType() == QMetaType::QRect)
        return shown.toAlignedRect();
    return shown;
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
        forgetParagraphTops();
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
    if (changed)
        keepTopLineInView();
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
    if (changed)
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
    viewport()->update(shownCursorRect().toAlignedRect().adjusted(-caretWidth, 0, caretWidth, 0));
}

void InlineEditingTextView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRectF clip = QRectF(layoutPosition(event->rect().topLeft()), layoutPosition(event->rect().bottomRight()))
                            .adjusted(-1, -1, 1, 1);
    painter.translate(shownOrigin());
    painter.scale(m_scale, m_scale);
    painter.translate(-layoutOrigin());
    painter.setPen(m_textColor);

    const QTextCursor cursor = textCursor();
    QTextCharFormat selected;
    selected.setBackground(palette().brush(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
    selected.setForeground(
        palette().brush(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::HighlightedText));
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
        // Each paragraph shown keeps its shaped glyphs between drawing, typing and caret placement.
        block.layout()->setCacheEnabled(true);
        block.layout()->draw(&painter, bounds.topLeft(), selections, clip);
    }
    painter.resetTransform();

    if (!hasFocus() || !m_caretOn || cursor.hasSelection())
        return;
    const QRectF caret = shownCursorRect();
    painter.fillRect(QRectF(std::round(caret.left()), caret.top(), caretWidth, caret.height()), m_textColor);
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

void InlineEditingTextView::setLayoutScale(double scale)
{
    scale = scale > 0 ? scale : 1;
    if (m_scale == scale)
        return;
    m_scale = scale;
    applyLayoutWidth();
    viewport()->update();
}

void InlineEditingTextView::applyLayoutWidth()
{
    // The view wraps at its whole-pixel width less twice the document margin: a margin of half the
    // difference (below zero where the box in layout units is wider than the view) makes the
    // wrapping width exactly the box's in layout units.
    const double width = m_layoutWidth > 0 ? m_layoutWidth : viewport()->width();
    const double margin = (viewport()->width() - width / m_scale) / 2;
    if (document()->documentMargin() == margin)
        return;
    document()->setDocumentMargin(margin);
    forgetParagraphTops();
    keepTopLineInView();
}

void InlineEditingTextView::keepTopLineInView()
{
    // The line at the view's top: the first, unless the view shows a band further down the box.
    int paragraph = 0;
    int value = 0;
    if (m_shownTop > 0) {
        const double top = (m_shownTop - shownInset()) / m_scale;
        paragraph = paragraphAt(top);
        const QTextBlock block = document()->findBlockByNumber(paragraph);
        blockBoundingRect(block);
        const QTextLayout* layout = block.layout();
        const double within = top - paragraphTop(paragraph);
        int line = 0;
        while (line + 1 < layout->lineCount() && layout->lineAt(line + 1).y() <= within)
            ++line;
        value = block.firstLineNumber() + line;
    }
    m_topParagraph = paragraph;
    m_topLine = value;
    // The bar holds that line and no other: the base class, which keeps the caret's line in view,
    // cannot move off it.
    QScrollBar* bar = verticalScrollBar();
    if (bar->minimum() != value || bar->maximum() != value)
        bar->setRange(value, value);
    if (firstVisibleBlock().blockNumber() != paragraph)
        scrollContentsBy(0, 0);
}
