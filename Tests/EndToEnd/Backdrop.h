#pragma once

#include <QColor>
#include <QPoint>
#include <QString>
#include <xcb/xcb.h>

// A window of one colour over the whole screen, under every window mapped after it, so that each
// screenshot shows that colour in its middle; and the screen's pixels, read straight from the server.
class Backdrop
{
public:
    explicit Backdrop(const QString& display);
    ~Backdrop();
    Backdrop(const Backdrop&) = delete;
    Backdrop& operator=(const Backdrop&) = delete;

    bool isValid() const { return m_screen != nullptr; }
    void fill(QColor color);
    // What the screen shows at `point` (a 24-bit true-colour screen); invalid when it cannot be read.
    QColor pixel(QPoint point);

    // Whether a colour seen on the screen is the one expected, within what scaling leaves of it.
    static bool near(const QColor& seen, const QColor& expected);
    static QString describe(const QColor& color);

private:
    void sync();

    xcb_connection_t* m_connection;
    xcb_screen_t* m_screen = nullptr;
    xcb_window_t m_window = XCB_NONE;
};
