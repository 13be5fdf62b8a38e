#include "UI/Common/FocusRing.h"

#include "Editor/Geometry/ContinuousRoundedRect.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

// Whether the user's latest press was on the keyboard: a window opened by a key shows the ring on
// the control that takes its focus, one opened by a click does not. A click also lets the keyboard
// go from a control elsewhere in its window.
class FocusRing::KeyboardUse : public QObject
{
public:
    static KeyboardUse& shared()
    {
        static KeyboardUse* use = [] {
            auto* created = new KeyboardUse;
            created->setParent(qApp);
            qApp->installEventFilter(created);
            return created;
        }();
        return *use;
    }

    bool lastWasKeyboard() const { return m_keyboard; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            m_keyboard = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            m_keyboard = false;
            letGoOnPressElsewhere(qobject_cast<QWidget*>(watched));
            break;
        default:
            break;
        }
        return false;
    }

private:
    // A press elsewhere in the window takes the keyboard off a control that Tab brought it to, as
    // a click on a canvas does, so Return goes to the window's own keys again.
    static void letGoOnPressElsewhere(QWidget* pressed)
    {
        QWidget* focus = QApplication::focusWidget();
        if (!pressed || !focus || !FocusRing::of(focus) || pressed->window() != focus->window())
            return;
        if (pressed == focus || focus->isAncestorOf(pressed))
            return;
        focus->clearFocus();
    }

    bool m_keyboard = false;
};

// The ring itself: a widget of the control's window, over the control and a little beyond it,
// that takes no pointer events and no focus.
class FocusRing::View : public QWidget
{
public:
    View(QWidget* control, Shape shape, double cornerRadius)
        : m_control(control), m_shape(shape), m_cornerRadius(cornerRadius)
    {
        setObjectName(QStringLiteral("FocusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_control)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_control->palette().color(QPalette::Active, QPalette::Highlight), lineWidth));
        painter.setBrush(Qt::NoBrush);
        const double half = lineWidth / 2;
        const QRectF ring = QRectF(rect()).adjusted(half, half, -half, -half);
        if (m_shape == Shape::ellipse)
            painter.drawEllipse(ring);
        else
            painter.drawPath(ContinuousRoundedRect::path(ring, m_cornerRadius + outset - half));
    }

private:
    QPointer<QWidget> m_control;
    Shape m_shape;
    double m_cornerRadius;
};

FocusRing* FocusRing::attach(QWidget* control, Shape shape, double cornerRadius)
{
    if (FocusRing* existing = of(control))
        return existing;
    KeyboardUse::shared();
    return new FocusRing(control, shape, cornerRadius);
}

FocusRing* FocusRing::of(const QWidget* control)
{
    return control ? control->findChild<FocusRing*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool FocusRing::isShown(const QWidget* control)
{
    const FocusRing* ring = of(control);
    return ring && ring->m_view && ring->m_view->isVisible();
}

FocusRing::FocusRing(QWidget* control, Shape shape, double cornerRadius)
    : QObject(control), m_control(control), m_shape(shape), m_cornerRadius(cornerRadius)
{
    control->setFocusPolicy(Qt::TabFocus);
    control->installEventFilter(this);
}

FocusRing::~FocusRing()
{
    // Later, not now: the window may be deleting its children, the ring among them, in a list of
    // its own.
    if (m_view) {
        m_view->hide();
        m_view->deleteLater();
    }
}

void FocusRing::setShown(bool shown)
{
    if (!shown) {
        if (m_view)
            m_view->hide();
        return;
    }
    QWidget* window = m_control->window();
    if (!m_view)
        m_view = new View(m_control, m_shape, m_cornerRadius);
    if (m_view->parentWidget() != window)
        m_view->setParent(window);
    place();
    m_view->raise();
    m_view->show();
}

void FocusRing::place()
{
    if (!m_view)
        return;
    const QRect control(m_control->mapTo(m_control->window(), QPoint(0, 0)), m_control->size());
    m_view->setGeometry(control.adjusted(-outset, -outset, outset, outset));
    m_view->update();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_control)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn: {
        switch (static_cast<QFocusEvent*>(event)->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            m_byKeyboard = true;
            break;
        case Qt::MouseFocusReason:
            m_byKeyboard = false;
            break;
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
            m_byKeyboard = m_byKeyboard || KeyboardUse::shared().lastWasKeyboard();
            break;
        default:
            m_byKeyboard = KeyboardUse::shared().lastWasKeyboard();
            break;
        }
        setShown(m_byKeyboard);
        break;
    }
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // The window only went to the background, or a menu opened: the ring comes back with it.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            m_byKeyboard = false;
        setShown(false);
        break;
    }
    case QEvent::Move:
    case QEvent::Resize:
        if (m_view && m_view->isVisible())
            place();
        break;
    case QEvent::Show:
        if (m_control->hasFocus() && m_byKeyboard)
            setShown(true);
        break;
    case QEvent::Hide:
        setShown(false);
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* button = qobject_cast<QAbstractButton*>(m_control);
        const bool confirm = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (button && confirm && modifiers == Qt::NoModifier && button->isEnabled()) {
            if (!key->isAutoRepeat())
                button->click();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return false;
}
