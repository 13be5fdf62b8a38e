#pragma once

// Whether the desktop composites windows, so translucent window pixels blend with what lies
// beneath. Without a compositing manager (a bare X server, some window managers) translucent
// pixels show as black, and windows must shape themselves with a mask instead.
namespace WindowCompositing {

bool isActive();

} // namespace WindowCompositing
