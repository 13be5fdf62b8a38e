#pragma once

#include <QProcessEnvironment>

// The desktop the session runs, as XDG_CURRENT_DESKTOP names it: a colon-separated list, most
// specific first ("ubuntu:GNOME", "KDE", "XFCE", "MATE"). The first name Orrilo knows decides;
// anything else (no variable, a window manager alone, another desktop) is `other`.
enum class DesktopEnvironment { gnome, kde, xfce, mate, other };

DesktopEnvironment detectDesktopEnvironment(const QProcessEnvironment& environment);
