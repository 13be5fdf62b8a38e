/*
 * Holds the inline text view with a placeholder label drawn above it. On each resize the text view
 * is fitted to the band of the container that its ancestors actually show, and that band's top
 * becomes the view's shown top. The label spans the top at its intrinsic height and shows only
 * while the document is empty.
 */
#include "UI/Editor/Views/TextEditing/InlineEditingTextViewContainer.h"

#include "UI/Editor/Views/TextEditing/InlineEditingTextView.h"
#include "UI/Editor/Views/TextEditing/InlineTextPlaceholderLabel.h"

#include <algorithm>

InlineEditingTextViewContainer::InlineEditingTextViewContainer(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("InlineEditingTextViewContainer"));
    m_textView = new InlineEditingTextView(this);
    // Added after the text view, so it lies above it.
    m_placeholderLabel = new InlineTextPlaceholderLabel(this);
    layoutSubviews();
}

void InlineEditingTextViewContainer::updatePlaceholderVisibility()
{
    m_placeholderLabel->setVisible(m_textView->document()->isEmpty());
}

void InlineEditingTextViewContainer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutSubviews();
}

void InlineEditingTextViewContainer::layoutSubviews()
{
    const QRect rows = shownRows();
    m_textView->setGeometry(rows);
    m_textView->setShownTop(rows.top());
    m_placeholderLabel->setGeometry(0, 0, width(), m_placeholderLabel->intrinsicHeight(width()));
}

QRect InlineEditingTextViewContainer::shownRows() const
{
    QRect shown = rect();
    QPoint offset;
    // Walks up to the window, adding each widget's position to the offset and clipping by each
    // parent's rectangle mapped back into this container's coordinates.
    for (const QWidget* widget = this; widget->parentWidget() && !widget->isWindow(); widget = widget->parentWidget()) {
        offset += widget->pos();
        shown &= widget->parentWidget()->rect().translated(-offset);
    }
    // Out of view, the text view keeps one row next to where it would show: it still holds the
    // keyboard.
    if (shown.isEmpty()) {
        // Picks the row nearest the hidden band. A 200-high container lying 300 above its parent's
        // top gets row 199; one lying below its parent gets row 0.
        const int row = std::clamp(-offset.y(), 0, std::max(0, height() - 1));
        return QRect(0, row, width(), 1);
    }
    return QRect(0, shown.top(), width(), shown.height());
}
