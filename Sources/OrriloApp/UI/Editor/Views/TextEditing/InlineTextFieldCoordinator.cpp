/*
 * Relays the text view's signals to the field description the coordinator holds. Each edit becomes
 * the recorded view text and reaches the binding only when it differs from what the binding holds.
 * The start and end of editing go to the focus action, if one is set.
 */
#include "UI/Editor/Views/TextEditing/InlineTextFieldCoordinator.h"

#include "UI/Editor/Views/TextEditing/InlineEditingTextView.h"
#include "UI/Editor/Views/TextEditing/InlineEditingTextViewContainer.h"

InlineTextFieldCoordinator::InlineTextFieldCoordinator(InlineTextFieldView parent) : m_parent(std::move(parent)) {}

void InlineTextFieldCoordinator::textDidChange(InlineEditingTextView& textView)
{
    const QString typed = textView.plainText();
    m_viewText = typed;
    // Skipping an equal value keeps an edit the binding already holds from being written back a
    // second time.
    if (m_parent.text && m_parent.setText && m_parent.text() != typed)
        m_parent.setText(typed);
    // The placeholder is updated only when the text view's direct parent is a container.
    if (auto* container = qobject_cast<InlineEditingTextViewContainer*>(textView.parentWidget()))
        container->updatePlaceholderVisibility();
}

void InlineTextFieldCoordinator::textDidBeginEditing()
{
    if (m_parent.onFocusChange)
        m_parent.onFocusChange(true);
}

void InlineTextFieldCoordinator::textDidEndEditing()
{
    if (m_parent.onFocusChange)
        m_parent.onFocusChange(false);
}
