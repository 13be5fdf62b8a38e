#pragma once

#include "UI/Editor/Views/TextEditing/InlineTextFieldView.h"

#include <QObject>
#include <QString>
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
    // The text the view holds, as last typed or set: a long text is not copied out of the view at
    // every update of the editor.
    const QString& viewText() const { return m_viewText; }
    void setViewText(const QString& text) { m_viewText = text; }

    // Delegate operations of the text view.
    void textDidChange(InlineEditingTextView& textView);
    void textDidBeginEditing();
    void textDidEndEditing();

private:
    InlineTextFieldView m_parent;
    std::optional<int> m_lastSelectAllToken;
    QString m_viewText;
};
