#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Shows the pointing-hand cursor while the pointer is over a widget that is enabled for it. It
// pushes the cursor once per hover and pops only what it pushed: when the pointer leaves, when the
// widget hides or goes away, or when it is disabled while hovered.
class PointerCursorModifier : public QObject
{
    Q_OBJECT

public:
    // The modifier lives as long as the widget.
    static PointerCursorModifier* attach(QWidget* widget, bool isEnabled = true);
    ~PointerCursorModifier() override;

    bool isEnabled() const { return m_isEnabled; }
    void setEnabled(bool isEnabled);
    bool isCursorPushed() const { return m_isCursorPushed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PointerCursorModifier(QWidget* widget, bool isEnabled);
    void hoverChanged(bool hovering);

    QPointer<QWidget> m_widget;
    bool m_isEnabled;
    bool m_isCursorPushed = false;
};
