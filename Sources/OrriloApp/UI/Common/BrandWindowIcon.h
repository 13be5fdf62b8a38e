#pragma once

#include <QColor>
#include <QIcon>

// The application's icon where the desktop shows one for a window (taskbars, switchers, the
// window's own title bar): the brand mark on its tile, white on the dark tile the onboarding shows.
namespace BrandWindowIcon {

QColor tileColor();
// Drawn once, at the sizes desktops ask for.
QIcon icon();

} // namespace BrandWindowIcon
