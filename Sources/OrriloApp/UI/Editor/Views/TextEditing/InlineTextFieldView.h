#pragma once

#include "Editor/Model/EditorTextAlignment.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <functional>
#include <optional>

class InlineEditingTextViewContainer;
class InlineTextFieldCoordinator;
class QWidget;

// One description of the inline text view, made afresh at every update of the box that shows it:
// what the view shows comes in through these values, what it does goes out through the text
// binding and the three actions. makeView() creates the view; updateView() brings an existing
// view up to date without disturbing the caret.
struct InlineTextFieldView
{
    // Two-way binding of the text being edited.
    std::function<QString()> text;
    std::function<void(const QString&)> setText;
    QString placeholder;
    QColor textColor = Qt::black;
    // The text's font in its own points (image points), shown `layoutScale` times as large.
    QFont font;
    double layoutScale = 1;
    // The hint's font, in the points it is shown in, where it is not `font`.
    std::optional<QFont> placeholderFont;
    EditorTextAlignment alignment = EditorTextAlignment::leading;
    // Each value not yet served asks for the keyboard focus and selects the whole text once.
    int selectAllToken = 0;
    std::function<void()> onCommit;
    std::function<void()> onCancel;
    std::function<void(bool)> onFocusChange;

    // The select-all runs once on the next event-loop turn and again this much later.
    static constexpr int secondSelectAllDelayMilliseconds = 30;

    InlineEditingTextViewContainer* makeView(InlineTextFieldCoordinator& coordinator, QWidget* parent) const;
    void updateView(InlineEditingTextViewContainer& container, InlineTextFieldCoordinator& coordinator) const;
};
