#pragma once

#include <QString>

#include <functional>

class Popover;
class QAbstractButton;
class QObject;
class QWidget;

// A button that opens and closes a popover whose open state is one of the editor's flags.
namespace PopoverToggle {

// A click flips the flag and then runs `afterClick`. A press while the popover is open closes it
// already (the press is a click outside it), so that click leaves it closed instead of opening it again.
void attach(QAbstractButton* button, std::function<bool()> isOpen, std::function<void(bool)> setOpen,
            std::function<void()> afterClick);

// Shows the popover against `anchor`'s upper edge, dropping the anchor's tooltip, which it would cover.
void showAt(Popover& popover, QWidget* anchor, QWidget* anchorWindow = nullptr);

// A transient popover titled `title` that shows `content`; `onClosed` runs, while `context` lives,
// each time it closes.
Popover* create(const QString& title, QWidget* content, QObject* context, std::function<void()> onClosed);

// Closes the popover, if it was made, unless it is wanted; answers whether it is wanted.
bool closeUnlessWanted(Popover* popover, bool wanted);

} // namespace PopoverToggle
