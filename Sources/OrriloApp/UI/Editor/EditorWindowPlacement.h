#pragma once

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

// Where a new editor window goes and how small it may be made. Its frame stays inside the area of
// its screen that panels leave, so that a large desktop scale or a small screen never puts its
// title bar, its toolbar or its lower edge out of reach; the canvas scales the picture to whatever
// room is left.
struct EditorWindowPlacement
{
    // The frame's top-left corner, in the screens' coordinates (what a window's move takes).
    QPoint framePosition;
    QSize contentSize;
    QSize minimumContentSize;

    // What a window manager's decorations usually take (a title bar and thin borders), for as long
    // as the window's own are unknown (before it is first shown). Small enough that a 1280x800
    // screen still takes the first size.
    static constexpr QMargins assumedDecoration{4, 32, 4, 4};

    // Centred on `available` with its decoration: the content takes `preferred` where that fits
    // and the room the area leaves where it does not; the minimum gives way to the same room.
    static EditorWindowPlacement inside(const QRect& available, QSize preferred, QSize minimum,
                                        const QMargins& decoration);

    // Which of the screens the window opens on: the one holding the centre of the window it was
    // opened from, else the one under the pointer, else `fallback`.
    static int screenIndex(const QList<QRect>& screens, const std::optional<QRect>& openedFrom, QPoint pointer,
                           int fallback);
};
