/*
 * Shows a ring over a control while keyboard focus is on it, by filtering the control's events.
 * Each attach function makes one FocusRing as a QObject child of the control and installs it as
 * the control's event filter; a second call returns the existing ring. On FocusIn, the focus
 * reason decides m_byKeyboard, or failing that the last press recorded by the shared KeyboardUse.
 * setShown then creates a View in the control's window, or moves it there, places it and raises
 * it. While the ring shows, it also filters each parent up to the window, so a move or resize of
 * any of them places the View again.
 */
#include "UI/Common/FocusRing.h"

#include "Editor/Geometry/ContinuousRoundedRect.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QWidget>

// Whether the user's latest press was on the keyboard: a window opened by a key shows the ring on
// the control that takes its focus, one opened by a click does not. A click also lets the keyboard
// go from a control elsewhere in its window.
class FocusRing::KeyboardUse : public QObject
{
public:
    static KeyboardUse& shared()
    {
        // The lambda runs once, on the first call. The filter sits on qApp, so it sees the key and
        // mouse presses sent to any object in the application.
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
            // watched is the object the press was sent to. qobject_cast gives null for a
            // non-widget, and letGoOnPressElsewhere then does nothing.
            letGoOnPressElsewhere(qobject_cast<QWidget*>(watched));
            break;
        default:
            break;
        }
        // Always false: the filter only records the press and never stops an event from reaching
        // its target.
        return false;
    }

private:
    // A press elsewhere in the window takes the keyboard off a control that Tab brought it to, as
    // a click on a canvas does, so Return goes to the window's own keys again.
    static void letGoOnPressElsewhere(QWidget* pressed)
    {
        QWidget* focus = QApplication::focusWidget();
        const FocusRing* ring = FocusRing::of(focus);
        // The focus stays where it is in four cases: the focused widget has no ring, its ring
        // keeps the keyboard, the press went to no widget, or the press was in another window.
        if (!pressed || !ring || ring->m_keepsKeyboard || pressed->window() != focus->window())
            return;
        // A press on the focused control itself, or on any widget inside it, leaves the focus
        // there.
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
    View(QWidget* control, Shape shape, double cornerRadius, Tone tone, int outset)
        : m_control(control), m_shape(shape), m_cornerRadius(cornerRadius), m_tone(tone), m_outset(outset)
    {
        setObjectName(QStringLiteral("FocusRing"));
        // Presses pass through to whatever lies beneath, so the ring never takes a click meant for
        // the control.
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
        // The colour is read from the Active group, so the ring keeps the same colour while the
        // window is in the background.
        const QPalette::ColorRole role = m_tone == Tone::highlight ? QPalette::Highlight : QPalette::WindowText;
        painter.setPen(QPen(m_control->palette().color(QPalette::Active, role), lineWidth));
        painter.setBrush(Qt::NoBrush);
        // The pen straddles its path, so the rectangle is inset by half the line width to keep the
        // whole line inside the widget; with lineWidth 2 the inset is 1 on each side.
        const double half = lineWidth / 2;
        const QRectF ring = QRectF(rect()).adjusted(half, half, -half, -half);
        if (m_shape == Shape::ellipse)
            painter.drawEllipse(ring);
        else
            painter.drawPath(ContinuousRoundedRect::path(ring, m_cornerRadius + m_outset - half));
    }

private:
    // A QPointer, so paintEvent draws nothing once the control has been deleted.
    QPointer<QWidget> m_control;
    Shape m_shape;
    double m_cornerRadius;
    Tone m_tone;
    int m_outset;
};

// The application's style with the focus taken out of what it draws for buttons, check boxes and
// combo boxes, whose ring is drawn over them instead.
class FocusRing::StyleWithoutFocusMark : public QProxyStyle
{
public:
    static StyleWithoutFocusMark* shared()
    {
        static StyleWithoutFocusMark* style = [] {
            // A new instance of the style the application uses, created by name and wrapped by the
            // proxy; the lambda runs only on the first call.
            auto* created = new StyleWithoutFocusMark(QStyleFactory::create(QApplication::style()->name()));
            created->setParent(qApp);
            return created;
        }();
        return style;
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        // Button options (push buttons and check boxes) and combo options are drawn from a copy
        // without State_HasFocus, so the style draws no focus mark of its own. Every other element
        // passes through unchanged.
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            const QStyleOptionButton shown = unfocused(*button);
            QProxyStyle::drawControl(element, &shown, painter, widget);
        } else if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
            const QStyleOptionComboBox shown = unfocused(*combo);
            QProxyStyle::drawControl(element, &shown, painter, widget);
        } else {
            QProxyStyle::drawControl(element, option, painter, widget);
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        // Combo boxes are also drawn as complex controls, so the focus bit has to come off here as
        // well.
        if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
            const QStyleOptionComboBox shown = unfocused(*combo);
            QProxyStyle::drawComplexControl(control, &shown, painter, widget);
        } else {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
        }
    }

private:
    using QProxyStyle::QProxyStyle;

    template <typename Option>
    static Option unfocused(Option option)
    {
        // The option arrives by value, so the caller's option keeps its focus state.
        option.state &= ~State_HasFocus;
        return option;
    }
};

FocusRing* FocusRing::attach(QWidget* control, Shape shape, double cornerRadius, Tone tone)
{
    // A second attach returns the first ring, keeping that ring's shape, tone and flags even if
    // the new arguments differ.
    if (FocusRing* existing = of(control))
        return existing;
    // Creates the application-wide press filter before the first focus event can ask it anything.
    KeyboardUse::shared();
    auto* ring = new FocusRing(control, shape, cornerRadius, tone);
    // TabFocus lets Tab reach the control but keeps a click from giving it focus.
    control->setFocusPolicy(Qt::TabFocus);
    control->installEventFilter(ring);
    return ring;
}

FocusRing* FocusRing::attachToStandardControl(QWidget* control, double cornerRadius)
{
    if (FocusRing* existing = of(control))
        return existing;
    KeyboardUse::shared();
    auto* ring = new FocusRing(control, Shape::roundedRect, cornerRadius, Tone::highlight);
    // With m_standard set, eventFilter leaves Return to the control's own key handling.
    ring->m_standard = true;
    // The style is replaced for this control only.
    control->setStyle(StyleWithoutFocusMark::shared());
    control->installEventFilter(ring);
    return ring;
}

FocusRing* FocusRing::attachToText(QWidget* text, double cornerRadius)
{
    if (FocusRing* existing = of(text))
        return existing;
    KeyboardUse::shared();
    auto* ring = new FocusRing(text, Shape::roundedRect, cornerRadius, Tone::highlight);
    // With m_keepsKeyboard set, a press elsewhere in the window leaves this text focused.
    ring->m_keepsKeyboard = true;
    // ClickFocus keeps the text out of the Tab chain.
    text->setFocusPolicy(Qt::ClickFocus);
    text->installEventFilter(ring);
    return ring;
}

FocusRing* FocusRing::of(const QWidget* control)
{
    // The constructor makes the ring a QObject child of the control, so a direct-child search
    // finds it. A null control gives null.
    return control ? control->findChild<FocusRing*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool FocusRing::isShown(const QWidget* control)
{
    const FocusRing* ring = of(control);
    return ring && ring->m_view && ring->m_view->isVisible();
}

// With the control as its parent, the ring is deleted together with the control.
FocusRing::FocusRing(QWidget* control, Shape shape, double cornerRadius, Tone tone)
    : QObject(control), m_control(control), m_shape(shape), m_cornerRadius(cornerRadius), m_tone(tone)
{
}

FocusRing::~FocusRing()
{
    // Later, not now: the window may be deleting its children, the ring among them, in a list of
    // its own.
    if (m_view) {
        // Hiding now removes the ring from the screen at once, even though the View is deleted
        // later.
        m_view->hide();
        m_view->deleteLater();
    }
}

// The ring sits 3 pixels out for the highlight tone and 4 for apartFromSelection.
int FocusRing::ringOutset() const { return m_tone == Tone::apartFromSelection ? apartOutset : outset; }

void FocusRing::setShown(bool shown)
{
    // Each call first removes all parent filters and installs them again only when the ring shows,
    // so a parent is never filtered twice.
    followParents(shown);
    if (!shown) {
        if (m_view)
            m_view->hide();
        return;
    }
    QWidget* window = m_control->window();
    // The View is made on the first show, and its outset is fixed then.
    if (!m_view)
        m_view = new View(m_control, m_shape, m_cornerRadius, m_tone, ringOutset());
    // Reparenting covers a control that has moved to another window. Qt hides a reparented widget,
    // so the show() below is needed.
    if (m_view->parentWidget() != window)
        m_view->setParent(window);
    place();
    // Raising puts the ring above any sibling added to the window after it.
    m_view->raise();
    m_view->show();
}

void FocusRing::followParents(bool follow)
{
    // An entry whose parent was deleted is null and is skipped.
    for (const QPointer<QWidget>& parent : std::as_const(m_parents))
        if (parent)
            parent->removeEventFilter(this);
    m_parents.clear();
    if (!follow)
        return;
    // The loop stops before the window itself: the View is the window's child, so it already moves
    // with the window.
    for (QWidget* parent = m_control->parentWidget(); parent && !parent->isWindow(); parent = parent->parentWidget()) {
        parent->installEventFilter(this);
        m_parents.append(parent);
    }
}

void FocusRing::place()
{
    if (!m_view)
        return;
    // The View is a child of the window, so the control's top-left is mapped into window
    // coordinates. Example: a 100×30 control at (40, 20) in its window, with outset 3, gives the
    // View the geometry (37, 17, 106, 36).
    const QRect control(m_control->mapTo(m_control->window(), QPoint(0, 0)), m_control->size());
    const int out = ringOutset();
    m_view->setGeometry(control.adjusted(-out, -out, out, out));
    m_view->update();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    // Events from the watched parents. Only Move and Resize matter, and only while the ring shows.
    if (watched != m_control) {
        if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && m_view && m_view->isVisible())
            place();
        return false;
    }
    switch (event->type()) {
    case QEvent::FocusIn: {
        // Tab, Backtab and shortcuts count as keyboard and a click does not. Window activation and
        // popups keep an earlier keyboard focus, or take it from the last press. Any other reason,
        // such as a call to setFocus, follows the last press.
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
        // A control that shows again while it still holds keyboard focus gets its ring back.
        if (m_control->hasFocus() && m_byKeyboard)
            setShown(true);
        break;
    case QEvent::Hide:
        setShown(false);
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Controls attached with attachToStandardControl keep their own key handling, so Return is
        // not taken from them.
        auto* button = m_standard ? nullptr : qobject_cast<QAbstractButton*>(m_control);
        const bool confirm = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The keypad flag is stripped, so Enter on the keypad counts as a plain Enter.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (button && confirm && modifiers == Qt::NoModifier && button->isEnabled()) {
            // Repeats from a held key are consumed without clicking, so holding Return clicks
            // once.
            if (!key->isAutoRepeat())
                button->click();
            // Consuming the key keeps the window's own Return handling from also running.
            return true;
        }
        break;
    }
    default:
        break;
    }
    return false;
}
