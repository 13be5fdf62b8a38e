/*
 * Appends the sequence's native text in parentheses to the label; an empty sequence returns the
 * label unchanged.
 */
#include "UI/Common/ShortcutText.h"

namespace ShortcutText {

QString labelled(const QString& label, const QKeySequence& keys)
{
    if (keys.isEmpty())
        return label;
    return label + QStringLiteral(" (") + keys.toString(QKeySequence::NativeText) + QLatin1Char(')');
}

} // namespace ShortcutText
