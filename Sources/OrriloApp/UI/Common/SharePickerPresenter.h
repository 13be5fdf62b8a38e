#pragma once

#include <QPoint>
#include <QStringList>

class QWidget;

// Shows the share picker for files at the pointer, in the window the pointer is over.
namespace SharePickerPresenter {

// The window to show the picker in for a pointer at `pointer` (global coordinates): the visible
// window under it, else the active window, else a visible floating window (the island's level),
// else the first visible window; none without a visible window.
QWidget* anchorWindow(const QPoint& pointer);
// Shows the picker for the files at the pointer, opening below it where there is room; nothing
// without a window to show it in.
void present(const QStringList& fileURLs);

} // namespace SharePickerPresenter
