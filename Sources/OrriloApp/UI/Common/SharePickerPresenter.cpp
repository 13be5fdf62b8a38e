/*
 * Chooses a window from the pointer position and opens the share picker there, anchored to a
 * one-pixel rectangle at the pointer. Before that, it dismisses the tooltip of the control under
 * the pointer.
 */
#include "UI/Common/SharePickerPresenter.h"

#include "OrriloPlatform/Windows/SharePicker.h"
#include "UI/Common/AppTooltip.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

namespace SharePickerPresenter {

QWidget* anchorWindow(const QPoint& pointer)
{
    QList<QWidget*> visibleWindows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->isWindow())
            visibleWindows.append(widget);

    // frameGeometry includes the frame, so a pointer over a title bar counts as over that window.
    // Where windows overlap, the one first in topLevelWidgets order wins.
    for (QWidget* candidate : std::as_const(visibleWindows))
        if (candidate->frameGeometry().contains(pointer))
            return candidate;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* candidate : std::as_const(visibleWindows))
        if (candidate->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return candidate;
    // Null only when no top-level widget is visible.
    return visibleWindows.isEmpty() ? nullptr : visibleWindows.first();
}

void present(const QStringList& fileURLs)
{
    const QPoint pointer = QCursor::pos();
    QWidget* window = anchorWindow(pointer);
    if (!window)
        return;
    // The control under the pointer opened the menu: its tooltip would stay under it.
    for (const QWidget* control = QApplication::widgetAt(pointer); control; control = control->parentWidget())
        if (AppTooltip::of(control)) {
            // The walk stops at the nearest widget with a tooltip, the control itself or an
            // ancestor, and dismisses only that one.
            AppTooltip::dismiss(control);
            break;
        }
    SharePicker picker(fileURLs);
    // The pointer becomes a 1×1 rectangle in window coordinates, and BottomEdge asks for the
    // picker to open below it.
    picker.show(window, QRect(window->mapFromGlobal(pointer), QSize(1, 1)), Qt::BottomEdge);
}

} // namespace SharePickerPresenter
