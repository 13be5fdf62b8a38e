/*
 * Shows a frameless widget painted in two known colours on the test session's X display. It checks
 * that X11WindowPixels::read returns the window's pixels at native size, and a top-left part when
 * a smaller size is asked for. For sizes or windows it cannot read, it must return a null image
 * and log no X error.
 */
#include "OrriloPlatform/Desktop/X11WindowPixels.h"
#include "StandardErrorCapture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Red on its left half, blue on its right.
class TwoColours : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(0, 0, width() / 2, height(), QColor(200, 20, 20));
        // The right half takes the remainder, so an odd width of 41 gives 20 red columns and 21
        // blue.
        painter.fillRect(width() / 2, 0, width() - width() / 2, height(), QColor(20, 20, 200));
    }
};

} // namespace

TEST(X11WindowPixelsOnX11, ReadsWhatTheWindowShowsAndNothingBeyondIt)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs the test session's X display";
    TwoColours window;
    window.setWindowFlags(Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    window.setGeometry(40, 40, 40, 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const xcb_window_t id = xcb_window_t(window.winId());
    // Reads are in device pixels: at a ratio of 2 the 40x20 widget is 80x40.
    const QSize native = window.size() * window.devicePixelRatio();
    QImage shown;
    // Exposure can come before the paint reaches the server, so reads repeat until the top-left is
    // red or five seconds pass.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shown = X11WindowPixels::read(id, native);
            return !shown.isNull() && shown.pixelColor(0, 0) == QColor(200, 20, 20);
        },
        5000));
    EXPECT_EQ(shown.size(), native);
    EXPECT_EQ(shown.pixelColor(native.width() - 1, native.height() - 1), QColor(20, 20, 200));

    // A part of the window is read from its top-left corner.
    EXPECT_EQ(X11WindowPixels::read(id, QSize(3, 2)).size(), QSize(3, 2));

    // Sizes no read can answer give nothing, and leave no X error to be logged.
    StandardErrorCapture log;
    for (const QSize size : {native + QSize(1, 0), QSize(0, 5), QSize(-1, -1)})
        EXPECT_TRUE(X11WindowPixels::read(id, size).isNull()) << size.width() << "x" << size.height();
    EXPECT_TRUE(X11WindowPixels::read(XCB_NONE, native).isNull());
    // X errors arrive asynchronously; the pause lets any error the reads above caused be logged
    // before the log is checked.
    QTest::qWait(100);
    EXPECT_FALSE(log.text().contains("XCB error")) << log.text().toStdString();
}
