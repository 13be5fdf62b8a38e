/*
 * Thin wrappers over Qt's screen and pointer queries, plus pure helpers: a name hash for stable
 * screen ids, conversion from device pixels to Qt coordinates, and a frame hit test.
 */
#include "OrriloPlatform/Desktop/Screens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace Screens {

QList<QScreen*> all() { return QGuiApplication::screens(); }

QScreen* main()
{
    if (QWindow* focused = QGuiApplication::focusWindow())
        if (QScreen* screen = focused->screen())
            return screen;
    return QGuiApplication::primaryScreen();
}

QPoint pointerLocation() { return QCursor::pos(); }

quint32 displayIDForName(const QString& screenName)
{
    // FNV-1a over the name's UTF-8 bytes: it starts from the offset basis, then for each byte XORs
    // and multiplies by the prime, wrapping modulo 2^32; an empty name gives 2166136261.
    quint32 hash = 2166136261u;
    for (const char byte : screenName.toUtf8()) {
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    return hash;
}

// A null screen gives 0.
quint32 displayID(const QScreen* screen) { return screen ? displayIDForName(screen->name()) : 0; }

QPoint fromDevicePixels(QPoint point, const QList<QPair<QRect, qreal>>& screens)
{
    for (const auto& [geometry, ratio] : screens) {
        const QRect devicePixels(geometry.topLeft(), geometry.size() * ratio);
        // Example: geometry (1920,0 1280x720) at ratio 2 spans the device rect (1920,0 2560x1440);
        // point (2020,100) is at offset (100,100), which halves to (50,50), giving (1970,50). When
        // rects overlap, the first screen holding the point wins.
        if (ratio > 0 && devicePixels.contains(point)) {
            // A point is the device pixel it begins in.
            const QPoint offset = point - geometry.topLeft();
            return geometry.topLeft()
                   + QPoint(int(std::floor(offset.x() / ratio)), int(std::floor(offset.y() / ratio)));
        }
    }
    return point;
}

QPoint fromDevicePixels(QPoint point)
{
    QList<QPair<QRect, qreal>> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append({screen->geometry(), screen->devicePixelRatio()});
    return fromDevicePixels(point, screens);
}

int indexOfFrameContaining(const QList<QRect>& frames, QPoint point)
{
    for (int i = 0; i < frames.size(); ++i) {
        const QRect& frame = frames.at(i);
        // The test is half-open: for frame (0,0 100x50), x 99 is inside and x 100 is not, and
        // empty frames never match.
        if (point.x() >= frame.x() && point.x() < frame.x() + frame.width() && point.y() >= frame.y()
            && point.y() < frame.y() + frame.height())
            return i;
    }
    return -1;
}

} // namespace Screens
