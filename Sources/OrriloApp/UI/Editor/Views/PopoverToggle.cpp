/*
 * Helpers for a button that drives a popover through an open flag: attach wires press and click to
 * that flag, create builds the transient popover, showAt places it against its anchor, and
 * closeUnlessWanted closes it when the flag is off.
 */
#include "UI/Editor/Views/PopoverToggle.h"

#include "OrriloPlatform/Windows/Popover.h"
#include "UI/Common/AppTooltip.h"

#include <QAbstractButton>

#include <memory>

namespace PopoverToggle {

void attach(QAbstractButton* button, std::function<bool()> isOpen, std::function<void(bool)> setOpen,
            std::function<void()> afterClick)
{
    // The two lambdas share this flag and keep it alive, so the state seen at press is still there
    // at click.
    auto openAtPress = std::make_shared<bool>(false);
    QObject::connect(button, &QAbstractButton::pressed, button, [openAtPress, isOpen] { *openAtPress = isOpen(); });
    QObject::connect(button, &QAbstractButton::clicked, button, [openAtPress, setOpen, afterClick] {
        // Uses the state at press, not at click: if the press already closed the popover, the
        // click leaves it closed.
        setOpen(!*openAtPress);
        afterClick();
    });
}

void showAt(Popover& popover, QWidget* anchor, QWidget* anchorWindow)
{
    popover.fitContent();
    AppTooltip::dismiss(anchor);
    // The anchor's rectangle in global coordinates; Edge::minY picks its upper edge.
    popover.show(QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()), Popover::Edge::minY, anchorWindow);
}

Popover* create(const QString& title, QWidget* content, QObject* context, std::function<void()> onClosed)
{
    auto* popover = new Popover;
    popover->setTransient(true);
    popover->setTitle(title);
    popover->setContentWidget(content);
    QObject::connect(popover, &Popover::didClose, context, std::move(onClosed));
    return popover;
}

bool closeUnlessWanted(Popover* popover, bool wanted)
{
    if (!wanted && popover)
        popover->performClose();
    return wanted;
}

} // namespace PopoverToggle
