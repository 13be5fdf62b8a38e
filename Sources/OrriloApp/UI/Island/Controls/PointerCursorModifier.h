#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Shows the pointing-hand cursor while the pointer is over an enabled control. It pushes the hand
// onto the application's cursor stack once per hover and pops exactly what it pushed: when the
// pointer leaves, when the control turns disabled, when the control hides (also with its window)
// and when the control goes away.
class PointerCursorModifier : public QObject
{
    Q_OBJECT

public:
    // Follows the pointer over `widget` for the widget's lifetime; a widget has one modifier.
    static PointerCursorModifier* attach(QWidget* widget, bool isEnabled = true);
    // Driven by its owner's own hover reports (for parts of a view that are not widgets).
    explicit PointerCursorModifier(QObject* parent, bool isEnabled = true);
    ~PointerCursorModifier() override;

    bool isEnabled() const { return m_isEnabled; }
    void setEnabled(bool isEnabled);
    bool isCursorPushed() const { return m_isCursorPushed; }

    void hoverChanged(bool hovering);
    void disappeared();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void push();
    void pop();
    void watchWindowOf(QWidget* widget);

    bool m_isEnabled;
    bool m_isCursorPushed = false;
    QPointer<QWidget> m_widget;
    QPointer<QWidget> m_window;
};
