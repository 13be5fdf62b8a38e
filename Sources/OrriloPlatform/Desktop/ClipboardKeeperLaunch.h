#pragma once

#include "OrriloPlatform/Desktop/ClipboardKeeperFraming.h"

#include <QString>
#include <optional>
#include <xcb/xcb.h>

// The application's own clipboard keeper (orrilo-clipboard-keeper, beside the executable), started
// as the application quits with a copied picture: it looks whether the desktop's keeper hands the
// picture on whole, and keeps it itself where none does. X11 only.
namespace ClipboardKeeperLaunch {

struct Held
{
    // The picture's targets and their bytes, the picture's own first.
    QList<ClipboardKeeperFraming::Target> targets;
};

// The picture the application's clipboard holds, with the bytes at hand of each target kept; none
// when it holds no picture of the application's, or its bytes are not at hand.
std::optional<Held> heldPicture();

// The application's window that owns the clipboard now; XCB_NONE when another does.
xcb_window_t applicationOwner();

// The keeper program in the bundle.
QString program();

// Starts `program` detached (a session of its own, no terminal, nobody's child once the application
// has gone) and writes it the targets; the caller waits no longer than the writing takes. `owner`
// is the application's window that owns the clipboard now, XCB_NONE when another does: the keeper
// waits until it has let go. False, logged, when it could not be started or took not all of the
// targets.
bool start(const QString& program, const Held& held, xcb_window_t owner);

} // namespace ClipboardKeeperLaunch
