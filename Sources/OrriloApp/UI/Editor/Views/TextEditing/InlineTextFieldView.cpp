/*
 * Builds the inline text view from a description and keeps it up to date. makeView connects the
 * view's signals to the coordinator, loads the first text with signals blocked, and applies the
 * style. updateView gives the coordinator the new description and replaces the text only when the
 * binding differs from the coordinator's record. It then restyles and lays out the view, and
 * schedules two select-all passes for each token it has not yet served. The coordinator's viewText
 * must always match the view's text, because updateView compares the binding against it.
 */
#include "UI/Editor/Views/TextEditing/InlineTextFieldView.h"

#include "UI/Editor/Views/TextEditing/InlineEditingTextView.h"
#include "UI/Editor/Views/TextEditing/InlineEditingTextViewContainer.h"
#include "UI/Editor/Views/TextEditing/InlineTextFieldCoordinator.h"
#include "UI/Editor/Views/TextEditing/InlineTextPlaceholderLabel.h"

#include <QPointer>
#include <QTimer>

#include <memory>

namespace {

// Focus to the text view and the whole text selected, in the style of the update that asked.
void selectAll(InlineEditingTextViewContainer* container, const QFont& font, const QColor& color,
               EditorTextAlignment alignment)
{
    InlineEditingTextView* textView = container->textView();
    // Focus is taken only while the container is visible; the text is selected and restyled in
    // every case.
    if (container->window() && container->isVisible())
        textView->setFocus(Qt::OtherFocusReason);
    textView->selectAll();
    // The style comes from the values captured when the select-all was requested, not from a later
    // update.
    textView->applyActiveEditorStyle(font, color, alignment);
}

} // namespace

InlineEditingTextViewContainer* InlineTextFieldView::makeView(InlineTextFieldCoordinator& coordinator,
                                                              QWidget* parent) const
{
    auto* container = new InlineEditingTextViewContainer(parent);
    InlineEditingTextView* textView = container->textView();
    // dismiss() deletes the coordinator later, so a text change that arrives after that finds a
    // null pointer and does nothing.
    QPointer<InlineTextFieldCoordinator> delegate(&coordinator);
    QObject::connect(textView, &QPlainTextEdit::textChanged, &coordinator, [delegate, textView] {
        if (delegate)
            delegate->textDidChange(*textView);
    });
    QObject::connect(textView, &InlineEditingTextView::editingDidBegin, &coordinator,
                     &InlineTextFieldCoordinator::textDidBeginEditing);
    QObject::connect(textView, &InlineEditingTextView::editingDidEnd, &coordinator,
                     &InlineTextFieldCoordinator::textDidEndEditing);
    // The view calls these actions directly, without going through the coordinator.
    textView->onCommit = onCommit;
    textView->onCancel = onCancel;
    container->placeholderLabel()->setText(placeholder);
    {
        // The view's first text is no edit of the user's.
        const QSignalBlocker quiet(textView);
        // The record is set before the view so the two agree; with signals blocked, textDidChange
        // does not write this text back into the binding.
        coordinator.setViewText(text ? text() : QString());
        textView->setPlainText(coordinator.viewText());
    }
    textView->setLayoutScale(layoutScale);
    textView->applyActiveEditorStyle(font, textColor, alignment);
    container->updatePlaceholderVisibility();
    return container;
}

void InlineTextFieldView::updateView(InlineEditingTextViewContainer& container,
                                     InlineTextFieldCoordinator& coordinator) const
{
    // Later edits and focus changes go to the current description's binding and actions, not to
    // the ones captured at creation.
    coordinator.setParentView(*this);
    InlineEditingTextView* textView = container.textView();
    textView->onCommit = onCommit;
    textView->onCancel = onCancel;
    const QString bound = text ? text() : QString();
    // Only a change made elsewhere replaces the text; typing never resets the caret.
    if (coordinator.viewText() != bound) {
        // A text set from elsewhere is not echoed back to the binding as a typed edit.
        const QSignalBlocker quiet(textView);
        coordinator.setViewText(bound);
        textView->setPlainText(bound);
    }
    InlineTextPlaceholderLabel* label = container.placeholderLabel();
    label->setText(placeholder);
    // Without a separate hint font, the label uses the text's own font.
    label->setTextFont(placeholderFont.value_or(font));
    label->setAlignment(alignment);
    textView->setLayoutScale(layoutScale);
    textView->applyActiveEditorStyle(font, textColor, alignment);
    container.updatePlaceholderVisibility();
    // Layout runs after restyling because the placeholder's height depends on its font and text.
    container.layoutSubviews();

    // The optional starts empty, so the first update serves any token, including 0. Later updates
    // with the same token return here, and a new value such as 1 selects again.
    if (coordinator.lastSelectAllToken() == selectAllToken)
        return;
    // Recording the token before the timers fire stops updates in between from scheduling more
    // passes.
    coordinator.setLastSelectAllToken(selectAllToken);
    // The container can be deleted before either timer fires; the pointer then reads null.
    QPointer<InlineEditingTextViewContainer> target(&container);
    const QFont capturedFont = font;
    const QColor capturedColor = textColor;
    const EditorTextAlignment capturedAlignment = alignment;
    // The later pass selects again only when nothing was typed since the first: keys pressed in
    // between would otherwise replace what was just typed.
    auto typedSince = std::make_shared<QString>();
    QTimer::singleShot(0, &container, [target, capturedFont, capturedColor, capturedAlignment, typedSince] {
        if (!target)
            return;
        selectAll(target, capturedFont, capturedColor, capturedAlignment);
        *typedSince = target->textView()->toPlainText();
    });
    QTimer::singleShot(secondSelectAllDelayMilliseconds, &container,
                       [target, capturedFont, capturedColor, capturedAlignment, typedSince] {
                           // If the user typed "a" between the passes, the text no longer matches
                           // and the second selection is skipped.
                           if (target && target->textView()->toPlainText() == *typedSince)
                               selectAll(target, capturedFont, capturedColor, capturedAlignment);
                       });
}
