/*
 * Rewrites on-screen text into the form a screen reader should hear, and passes a widget's
 * accessible name or description either to its quiet AccessibleControl or to the widget itself,
 * the latter only when the text differs.
 */
#include "UI/Common/AccessibleText.h"

#include "UI/Common/AccessibleControl.h"

#include <QRegularExpression>
#include <QWidget>

namespace AccessibleText {

QString spoken(const QString& text)
{
    static const QRegularExpression bullet(QStringLiteral("\\s+\\x{2022}\\s+"));
    static const QRegularExpression trailingEllipsis(QStringLiteral("\\s*(\\.\\.\\.|\\x{2026})\\s*$"));
    QString result = text;
    // A bullet needs whitespace on both sides to match: "Paused • 3 files" becomes "Paused, 3
    // files".
    result.replace(bullet, QStringLiteral(", "));
    // Only an ellipsis at the very end goes: "Saving…" and "Saving ..." both become "Saving",
    // while one mid-text stays.
    result.remove(trailingEllipsis);
    return result;
}

void setName(QWidget* widget, const QString& name)
{
    // When the widget has an AccessibleControl and its isQuiet() is true, the text goes to
    // setQuietText and the widget's own name is left alone.
    if (AccessibleControl* control = AccessibleControl::of(widget); control && control->isQuiet())
        control->setQuietText(QAccessible::Name, name);
    else if (widget->accessibleName() != name)
        widget->setAccessibleName(name);
}

void setDescription(QWidget* widget, const QString& description)
{
    if (AccessibleControl* control = AccessibleControl::of(widget); control && control->isQuiet())
        control->setQuietText(QAccessible::Description, description);
    else if (widget->accessibleDescription() != description)
        widget->setAccessibleDescription(description);
}

void attachLabel(QWidget* label, const QString& text, QAccessible::Role role)
{
    // attach gives the label's control with the given role, and the whole text is set as its name.
    AccessibleControl::attach(label, role)->setName(text);
}

void setLabelText(QWidget* label, const QString& text) { setName(label, text); }

} // namespace AccessibleText
