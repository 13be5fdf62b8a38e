#pragma once

#include <QWidget>

class InlineEditingTextView;
class InlineTextPlaceholderLabel;

// Holds the inline text view and, over it, the placeholder shown while the view is empty. The
// text view spans the container's width over the rows of it that its ancestors leave in view (a
// box holding a long text reaches far past the window, and a text view lays out what it covers);
// the placeholder lies along its top edge.
class InlineEditingTextViewContainer : public QWidget
{
    Q_OBJECT

public:
    explicit InlineEditingTextViewContainer(QWidget* parent = nullptr);

    InlineEditingTextView* textView() const { return m_textView; }
    InlineTextPlaceholderLabel* placeholderLabel() const { return m_placeholderLabel; }

    void updatePlaceholderVisibility();
    // The text view over the container's rows in view, the placeholder along its top at its own
    // height. Called again whenever the container may have moved in its window.
    void layoutSubviews();
    // The container's rows its ancestors leave in view, at least one.
    QRect shownRows() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    InlineEditingTextView* m_textView = nullptr;
    InlineTextPlaceholderLabel* m_placeholderLabel = nullptr;
};
