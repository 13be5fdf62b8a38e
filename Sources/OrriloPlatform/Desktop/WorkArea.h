#pragma once

#include <QList>
#include <QRect>
#include <QSize>

class QScreen;

// The part of a screen that windows may cover (panels and docks keep the rest), in Qt's global
// coordinates.
namespace WorkArea {

// The strips a window reserves along the edges of the whole X screen (_NET_WM_STRUT_PARTIAL): how
// far each reaches in from its edge, and the span of the edge it covers (first and last pixel).
struct Strut
{
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    int leftStartY = 0;
    int leftEndY = 0;
    int rightStartY = 0;
    int rightEndY = 0;
    int topStartX = 0;
    int topEndX = 0;
    int bottomStartX = 0;
    int bottomEndX = 0;
};

// The screen less every strip that reaches into it, the strips counted from the edges of the whole X
// screen of `rootSize`. Empty when the strips leave nothing of the screen.
QRect screenLessStruts(const QRect& screen, const QSize& rootSize, const QList<Strut>& struts);

// The work area the window manager publishes for that screen (_NET_WORKAREA, as Qt reads it); where
// it publishes none (i3 does not), the screen less the strips that the docks on screen reserve.
QRect available(const QScreen* screen);

} // namespace WorkArea
