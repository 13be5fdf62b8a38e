#include "UI/Editor/Views/TextEditing/InlineEditingTextViewContainer.h"

#include "UI/Editor/Views/TextEditing/InlineEditingTextView.h"
#include "UI/Editor/Views/TextEditing/InlineTextPlaceholderLabel.h"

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
    m_textView->setGeometry(rect());
    m_placeholderLabel->setGeometry(0, 0, width(), m_placeholderLabel->intrinsicHeight(width()));
}
