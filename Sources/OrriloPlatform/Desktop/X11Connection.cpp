#include "OrriloPlatform/Desktop/X11Connection.h"

#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <cstdlib>

namespace X11Connection {

xcb_connection_t* connection()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    // Other platforms may still answer the X11 interface, with no connection behind it.
    auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow()
{
    xcb_connection_t* c = connection();
    if (!c)
        return 0;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return screen ? screen->root : 0;
}

xcb_atom_t atom(const QByteArray& name)
{
    xcb_connection_t* c = connection();
    if (!c)
        return 0;
    // An atom stays the same for the server's lifetime: asked for once per connection.
    static QMutex lock;
    static xcb_connection_t* knownConnection = nullptr;
    static QHash<QByteArray, xcb_atom_t> known;
    {
        QMutexLocker locker(&lock);
        if (knownConnection != c) {
            knownConnection = c;
            known.clear();
        }
        if (const auto found = known.constFind(name); found != known.constEnd())
            return *found;
    }
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
    if (!reply)
        return 0;
    const xcb_atom_t result = reply->atom;
    std::free(reply);
    QMutexLocker locker(&lock);
    if (knownConnection == c)
        known.insert(name, result);
    return result;
}

} // namespace X11Connection
