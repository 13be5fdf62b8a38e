/*
 * Checks every visible descendant widget of a window against its parent's rectangle and its own
 * size hints. It returns one line per problem, and a single widget can add several lines. Pages of
 * scroll areas, recognised by isScrolledPage, get two checks of their own instead.
 */
#include "ClippedWidgets.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QWidget>

namespace {

QString describe(const QWidget* widget)
{
    // The object name is used, or the class name when there is none, followed by the quoted text
    // of a label or of a button that has text.
    QString name =
        widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : widget->objectName();
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        name += QStringLiteral(" \"%1\"").arg(label->text());
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget); button && !button->text().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(button->text());
    const QRect frame = widget->geometry();
    // For example: okButton "OK" at 10,20 80x24, where the position is in the parent's
    // coordinates.
    return name
           + QStringLiteral(" at %1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

bool isScrolledPage(const QWidget* widget)
{
    // A page is a widget whose parent is the viewport of a QAbstractScrollArea.
    const QWidget* viewport = widget->parentWidget();
    const auto* area = viewport ? qobject_cast<const QAbstractScrollArea*>(viewport->parentWidget()) : nullptr;
    return area && area->viewport() == viewport;
}

} // namespace

QStringList clippedWidgets(const QWidget* window)
{
    QStringList clipped;
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
        // Child windows are skipped here. So are widgets that would stay hidden while the window
        // shows.
        if (widget->isWindow() || !widget->isVisibleTo(window))
            continue;
        const QWidget* parent = widget->parentWidget();
        if (isScrolledPage(widget)) {
            // Only the width is compared with the viewport, because the page may be taller than
            // its area when it scrolls vertically.
            if (widget->width() > parent->width())
                clipped << describe(widget) + QStringLiteral(": wider than its scroll area");
            if (widget->height() < widget->minimumSizeHint().height())
                clipped << describe(widget) + QStringLiteral(": shorter than its content needs");
            continue;
        }
        // The geometry is in the parent's coordinates. For example, a 100-wide widget at x 250 in
        // a 300-wide parent reaches to 350 and is reported.
        if (!parent->rect().contains(widget->geometry()))
            clipped << describe(widget) + QStringLiteral(": beyond its parent ") + describe(parent);
        const bool hasText = qobject_cast<const QLabel*>(widget) || qobject_cast<const QAbstractButton*>(widget);
        const QSize needed = widget->minimumSizeHint();
        // Only labels and buttons are checked here. An invalid hint, meaning the widget states no
        // minimum, skips this check.
        if (hasText && needed.isValid() && (widget->width() < needed.width() || widget->height() < needed.height()))
            clipped << describe(widget) + QStringLiteral(": smaller than its content needs");
        // Text that wraps needs its height at the width it has (containers answer for their
        // layout, whose leaves are checked themselves).
        if (!widget->layout() && widget->hasHeightForWidth()
            && widget->height() < widget->heightForWidth(widget->width()))
            clipped << describe(widget) + QStringLiteral(": shorter than its text needs at its width");
    }
    return clipped;
}
