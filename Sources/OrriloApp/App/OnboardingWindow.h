#pragma once

#include <QPoint>
#include <QWidget>
#include <optional>

// The onboarding's window: frameless, 760 by 560 (or what room a smaller screen has), transparent
// outside its rounded card, dragged by
// its background (wherever no control takes the click), at the normal window level and in the
// taskbar. It has no close control: closing it from the desktop (Alt+F4) does nothing; its
// controller closes it, and so does quitting the application.
class OnboardingWindow : public QWidget
{
    Q_OBJECT

public:
    explicit OnboardingWindow(QWidget* content);

    // The card's whole size where the room allows, else as much of it as the room has.
    void fitInto(QSize room);

    // Closes the window for good (as far as this window goes: it can be shown again).
    void closeFromController();

signals:
    // The window's new origin after every move, by the program or by the user.
    void moved(QPoint origin);

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyShapeIfNeeded();
    void setSize(QSize size);

    QWidget* m_content;
    // Where the pointer held the window, while this window moves itself (no window manager).
    std::optional<QPoint> m_dragOffset;
};
