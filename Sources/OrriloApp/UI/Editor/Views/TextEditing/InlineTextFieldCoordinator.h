#pragma once

#include "UI/Editor/Views/TextEditing/InlineTextFieldView.h"

#include <QObject>
#include <optional>

class InlineEditingTextView;

// The inline text view's delegate: carries each edit into the text binding, reports the start and
// end of editing, and remembers which select-all request it has served.
class InlineTextFieldCoordinator : public QObject
{
    Q_OBJECT

public:
    explicit InlineTextFieldCoordinator(InlineTextFieldView parent);

    const InlineTextFieldView& parentView() const { return m_parent; }
    void setParentView(InlineTextFieldView parent) { m_parent = std::move(parent); }
    std::optional<int> lastSelectAllToken() const { return m_lastSelectAllToken; }
    void setLastSelectAllToken(int token) { m_lastSelectAllToken = token; }

    // Delegate operations of the text view.
    void textDidChange(InlineEditingTextView& textView);
    void textDidBeginEditing();
    void textDidEndEditing();

private:
    InlineTextFieldView m_parent;
    std::optional<int> m_lastSelectAllToken;
};
