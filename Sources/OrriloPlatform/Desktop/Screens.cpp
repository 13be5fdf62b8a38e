#include "OrriloPlatform/Desktop/Screens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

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
    quint32 hash = 2166136261u;
    for (const char byte : screenName.toUtf8()) {
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    return hash;
}

quint32 displayID(const QScreen* screen) { return screen ? displayIDForName(screen->name()) : 0; }

int indexOfFrameContaining(const QList<QRect>& frames, QPoint point)
{
    for (int i = 0; i < frames.size(); ++i) {
        const QRect& frame = frames.at(i);
        if (point.x() >= frame.x() && point.x() < frame.x() + frame.width() && point.y() >= frame.y()
            && point.y() < frame.y() + frame.height())
            return i;
    }
    return -1;
}

} // namespace Screens
