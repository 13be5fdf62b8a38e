#pragma once

#include <QKeySequence>
#include <QString>

// How a tooltip or menu names the key that runs its command: the label, then the key in the
// desktop's own notation in parentheses ("Copy (Ctrl+C)", "Redo (Ctrl+Shift+Z)",
// "Delete (Backspace)"). Without a key the label stands alone.
namespace ShortcutText {

QString labelled(const QString& label, const QKeySequence& keys);

} // namespace ShortcutText
