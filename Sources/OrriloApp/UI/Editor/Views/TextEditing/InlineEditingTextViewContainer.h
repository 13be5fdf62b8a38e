#pragma once

#include <QWidget>

class InlineEditingTextView;
class InlineTextPlaceholderLabel;

// Holds the inline text view and, over it, the placeholder shown while the view is empty. The
// text view fills the container; the placeholder lies along its top edge.
class InlineEditingTextViewContainer : public QWidget
{
    Q_OBJECT

public:
    explicit InlineEditingTextViewContainer(QWidget* parent = nullptr);

    InlineEditingTextView* textView() const { return m_textView; }
    InlineTextPlaceholderLabel* placeholderLabel() const { return m_placeholderLabel; }

    void updatePlaceholderVisibility();
    // The text view over the whole container, the placeholder along its top at its own height.
    void layoutSubviews();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    InlineEditingTextView* m_textView = nullptr;
    InlineTextPlaceholderLabel* m_placeholderLabel = nullptr;
};
