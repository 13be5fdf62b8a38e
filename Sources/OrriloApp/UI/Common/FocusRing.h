#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Keyboard focus made visible on the controls drawn here, as Qt's and GTK's own controls show it: a
// ring in the palette's highlight colour just outside the control while the keyboard put the focus
// there (Tab, Shift+Tab, an arrow key, the focus given back when a popover closes, or a window
// opened from the keyboard), none after a click. Attaching makes the control a Tab stop that a
// click does not take the focus to, and lets Return press a button as Space does.
//
// The ring is a child of the control's window, drawn over it, so neither a neighbour nor a parent
// that holds the control tightly cuts it off.
class FocusRing : public QObject
{
    Q_OBJECT

public:
    enum class Shape { roundedRect, ellipse };

    static constexpr double lineWidth = 2;
    // From the control's edge to the ring's outer edge.
    static constexpr int outset = 3;

    // `cornerRadius` is the control's own; the ring follows it at its distance.
    static FocusRing* attach(QWidget* control, Shape shape = Shape::roundedRect, double cornerRadius = 0);
    static FocusRing* of(const QWidget* control);
    // Whether the control shows its ring now.
    static bool isShown(const QWidget* control);

    ~FocusRing() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class View;
    class KeyboardUse;

    FocusRing(QWidget* control, Shape shape, double cornerRadius);
    void setShown(bool shown);
    void place();

    QWidget* m_control;
    Shape m_shape;
    double m_cornerRadius;
    // The keyboard put the focus here; kept while the window is inactive, so the ring comes back
    // with the window.
    bool m_byKeyboard = false;
    QPointer<View> m_view;
};
