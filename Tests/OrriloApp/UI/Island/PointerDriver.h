#pragma once

#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

// Moves, presses and releases the pointer through the window system of a shown top-level widget,
// so the widgets under it get their enter and leave events as they would on a desktop.
class PointerDriver
{
public:
    explicit PointerDriver(QWidget* window) : m_window(window) {}

    QPoint inWindow(const QWidget* target, QPointF local) const { return target->mapTo(m_window, local.toPoint()); }
    QPoint centreOf(const QWidget* target) const { return inWindow(target, QRectF(target->rect()).center()); }

    void moveTo(QPoint windowPoint)
    {
        if (!m_hasMoved) {
            // The platform drops a move to where the pointer already is, as it may be from an
            // earlier test's window: start from a place of this driver's own.
            static int serial = 0;
            QTest::mouseMove(m_window->windowHandle(), QPoint(-40 - (++serial % 50), -40));
            m_hasMoved = true;
        }
        QTest::mouseMove(m_window->windowHandle(), windowPoint);
    }
    void moveTo(const QWidget* target, QPointF local) { moveTo(inWindow(target, local)); }
    void moveToCentreOf(const QWidget* target) { moveTo(centreOf(target)); }
    void press(QPoint windowPoint, Qt::KeyboardModifiers modifiers = {})
    {
        if (!m_hasMoved)
            moveTo(windowPoint);
        QTest::mousePress(m_window->windowHandle(), Qt::LeftButton, modifiers, windowPoint);
    }
    void release(QPoint windowPoint, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseRelease(m_window->windowHandle(), Qt::LeftButton, modifiers, windowPoint);
    }
    void click(QPoint windowPoint, Qt::KeyboardModifiers modifiers = {})
    {
        moveTo(windowPoint);
        press(windowPoint, modifiers);
        release(windowPoint, modifiers);
    }

private:
    QWidget* m_window;
    bool m_hasMoved = false;
};
