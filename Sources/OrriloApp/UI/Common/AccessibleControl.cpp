/*
 * Gives widgets an accessibility interface that reports the role, name, state, number and drawn
 * items held by an AccessibleControl child object, in place of what Qt would work out from the
 * widget. attach() creates that child, installs a factory once, and drops any interface of another
 * type that Qt had already cached. The factory then answers for any widget that has such a child,
 * and for top-level windows of classes not named like Qt's. Interface reads everything live
 * through owner(), while ItemInterface stands for one drawn item by key and is registered in
 * m_itemIDs. Changes reach assistive technology as events: itemsChanged() and
 * announceCurrentItem() defer to the next event-loop turn, then compareItems() diffs against
 * m_knownItems and sendCurrentItemFocus() names the keyboard's item once.
 */
#include "UI/Common/AccessibleControl.h"

#include "UI/Common/AccessibleText.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

// Roles whose widget children are drawing parts (a label, arrows, a knob) rather than things of
// their own to read.
bool isLeaf(QAccessible::Role role)
{
    // A true result makes Interface report no widget children, unless the control has drawn items,
    // so only the control itself is read.
    switch (role) {
    case QAccessible::Button:
    case QAccessible::ButtonMenu:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::StaticText:
    case QAccessible::Heading:
    case QAccessible::Notification:
    case QAccessible::PageTab:
    case QAccessible::ListItem:
        return true;
    default:
        return false;
    }
}

bool isPressable(QAccessible::Role role)
{
    // These roles get a press or toggle action even when no press callback is set; the press then
    // falls back to clicking a QAbstractButton.
    switch (role) {
    case QAccessible::Button:
    case QAccessible::ButtonMenu:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::PageTab:
    case QAccessible::ListItem:
        return true;
    default:
        return false;
    }
}

// Checkable roles name their action toggle rather than press, and doAction handles both through
// press().
bool isToggle(QAccessible::Role role) { return role == QAccessible::CheckBox || role == QAccessible::RadioButton; }

void send(QAccessibleEvent& event) { QAccessible::updateAccessibility(&event); }

// The number with as many decimals as the step has: what a user can set is what is read out, not
// the float underneath ("0.2", never "0.19999999999999998").
double roundedToStep(double value, double step)
{
    int decimals = 0;
    double scale = 1;
    // The step is scaled by ten until it is whole, with a tolerance that grows with the scale, up
    // to six decimals. For step 0.25: at scale 1 the step is off by 0.25 and at scale 10 (2.5) by
    // 0.5, so it goes to scale 100, where 25 is whole; a value of 0.19999 then gives
    // round(19.999)/100 = 0.2. A step of zero or below leaves scale 1, so the number is rounded to
    // a whole.
    while (decimals < 6 && step > 0 && std::abs(step * scale - std::round(step * scale)) > 1e-9 * scale) {
        ++decimals;
        scale *= 10;
    }
    return std::round(value * scale) / scale;
}

// States of the control turned (those set in `changed`): a screen reader reads them again.
void sendStateChange(QWidget* control, QAccessible::State changed)
{
    // Only the flags set in changed are sent; the new values are then read from Interface::state.
    QAccessibleStateChangeEvent event(control, changed);
    send(event);
}

} // namespace

// The control itself, as Qt's own controls speak: its role and name, whether it is on, its number,
// its press, and the items it draws as its children.
class AccessibleControl::Interface : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    Interface(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    // This is null once the widget is gone or its AccessibleControl child is removed, and every
    // override then falls back to plain QAccessibleWidget behaviour.
    AccessibleControl* owner() const { return isValid() ? AccessibleControl::of(widget()) : nullptr; }

    QAccessible::Role role() const override
    {
        const AccessibleControl* control = owner();
        return control ? control->role() : QAccessibleWidget::role();
    }

    QString text(QAccessible::Text kind) const override
    {
        const AccessibleControl* control = owner();
        if (!control)
            return QAccessibleWidget::text(kind);
        switch (kind) {
        case QAccessible::Name: {
            // A quiet control gives its stored quiet name instead of the widget's accessible name.
            // An empty result falls to a button's text with its '&' marks removed ("&Save" reads
            // "Save"), then to a label's text, then to Qt's own name.
            QString name = control->isQuiet() ? control->quietText(kind) : widget()->accessibleName();
            if (name.isEmpty())
                if (const auto* button = qobject_cast<const QAbstractButton*>(widget()))
                    name = QString(button->text()).remove(QLatin1Char('&'));
            if (name.isEmpty())
                if (const auto* label = qobject_cast<const QLabel*>(widget()))
                    name = label->text();
            return AccessibleText::spoken(name.isEmpty() ? QAccessibleWidget::text(kind) : name);
        }
        case QAccessible::Description:
            return AccessibleText::spoken(control->isQuiet() ? control->quietText(kind)
                                                             : QAccessibleWidget::text(kind));
        case QAccessible::Value:
            return control->valueText();
        case QAccessible::Accelerator:
            // The shortcut passed to setName is reported here as native text, separately from the
            // name.
            return control->shortcut().toString(QKeySequence::NativeText);
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    QAccessible::State state() const override
    {
        // Pressed and checked come from the button first, then the control's own settings override
        // them. Disabled follows isAvailable, so setAvailable(false) disables an enabled widget,
        // and a value from setChecked wins over the button's.
        QAccessible::State state = QAccessibleWidget::state();
        const AccessibleControl* control = owner();
        if (!control)
            return state;
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget())) {
            state.pressed = button->isDown();
            if (button->isCheckable()) {
                state.checkable = true;
                state.checked = button->isChecked();
            }
        }
        state.disabled = !control->isAvailable();
        if (control->checked()) {
            state.checkable = true;
            state.checked = *control->checked();
        }
        return state;
    }

    // Drawn items replace widget children entirely. Without items, leaf roles hide their widget
    // children.
    int childCount() const override
    {
        const AccessibleControl* control = owner();
        if (!control)
            return QAccessibleWidget::childCount();
        if (control->items())
            return int(control->currentItems().size());
        return isLeaf(control->role()) ? 0 : QAccessibleWidget::childCount();
    }

    QAccessibleInterface* child(int index) const override
    {
        const AccessibleControl* control = owner();
        if (!control)
            return QAccessibleWidget::child(index);
        if (control->items()) {
            const QList<Item> items = control->currentItems();
            // The index points into the list as it is now, and an out-of-range index gives null.
            // Interfaces are fetched by key, so an item keeps the same interface from call to
            // call.
            return index >= 0 && index < items.size() ? control->itemInterface(items[index].key) : nullptr;
        }
        return isLeaf(control->role()) ? nullptr : QAccessibleWidget::child(index);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const AccessibleControl* control = owner();
        if (!control || !control->items())
            return control && isLeaf(control->role()) ? -1 : QAccessibleWidget::indexOfChild(child);
        const QList<Item> items = control->currentItems();
        for (qsizetype index = 0; index < items.size(); ++index)
            if (control->itemInterface(items[index].key) == child)
                return int(index);
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const AccessibleControl* control = owner();
        if (!control || !control->items())
            return control && isLeaf(control->role()) ? nullptr : QAccessibleWidget::childAt(x, y);
        // Qt passes screen coordinates, but item rects are in the control's coordinates, so the
        // point is mapped first; the first item that contains it wins.
        const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
        for (const Item& item : control->currentItems())
            if (item.rect.contains(local))
                return control->itemInterface(item.key);
        return nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        const AccessibleControl* control = owner();
        // The current item is the focus child only while holdsKeyboard says the keyboard is on it;
        // otherwise focus is asked of the widget base.
        if (control && control->items() && control->m_items->holdsKeyboard && control->m_items->holdsKeyboard())
            for (const Item& item : control->currentItems())
                if (item.current)
                    return control->itemInterface(item.key);
        return QAccessibleWidget::focusChild();
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        const AccessibleControl* control = owner();
        // The value interface exists only while a Value is set, so a control with no number does
        // not present one.
        if (type == QAccessible::ValueInterface && control && control->value())
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QStringList actionNames() const override
    {
        QStringList names;
        const AccessibleControl* control = owner();
        // Press or toggle comes first, then increase and decrease only when the value is writable,
        // then Qt's own actions without duplicates.
        if (control && (isPressable(control->role()) || control->m_press))
            names << (isToggle(control->role()) ? toggleAction() : pressAction());
        if (control && control->value() && control->value()->write)
            names << increaseAction() << decreaseAction();
        for (const QString& name : QAccessibleWidget::actionNames())
            if (!names.contains(name))
                names << name;
        return names;
    }

    void doAction(const QString& action) override
    {
        AccessibleControl* control = owner();
        // Press and toggle both go through press(), which checks availability itself.
        if (control && (action == pressAction() || action == toggleAction())) {
            control->press();
            return;
        }
        if (control && (action == increaseAction() || action == decreaseAction()) && control->value()) {
            // Increase and decrease move one step from the live value; a read of 5 with step 0.5
            // gives 5.5. setCurrentValue then clamps it, and does nothing for a read-only or
            // unavailable control.
            const double step = action == increaseAction() ? control->value()->step : -control->value()->step;
            setCurrentValue(control->value()->read() + step);
            return;
        }
        QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString& action) const override
    {
        const AccessibleControl* control = owner();
        // The shortcut is bound only to press and toggle; other actions get Qt's own bindings.
        if (control && !control->shortcut().isEmpty() && (action == pressAction() || action == toggleAction()))
            return {control->shortcut().toString(QKeySequence::NativeText)};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

    QVariant currentValue() const override
    {
        const AccessibleControl* control = owner();
        // This is the step-rounded number, the same one valueText reads out, not the raw read().
        return control && control->value() ? QVariant(control->roundedValue()) : QVariant();
    }

    void setCurrentValue(const QVariant& value) override
    {
        const AccessibleControl* control = owner();
        if (!control || !control->value() || !control->value()->write || !control->isAvailable())
            return;
        const Value& range = *control->value();
        // Input outside the range is clamped, so 120 on a 0 to 100 range writes 100.
        range.write(std::clamp(value.toDouble(), range.minimum, range.maximum));
    }

    QVariant maximumValue() const override
    {
        const AccessibleControl* control = owner();
        return control && control->value() ? QVariant(control->value()->maximum) : QVariant();
    }

    QVariant minimumValue() const override
    {
        const AccessibleControl* control = owner();
        return control && control->value() ? QVariant(control->value()->minimum) : QVariant();
    }

    QVariant minimumStepSize() const override
    {
        const AccessibleControl* control = owner();
        return control && control->value() ? QVariant(control->value()->step) : QVariant();
    }
};

// One item the control draws, as a child of the control's own interface.
class AccessibleControl::ItemInterface : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    ItemInterface(AccessibleControl* owner, QString key) : m_owner(owner), m_key(std::move(key)) {}

    // The item is looked up again by key in the owner's current list on every call, so its name,
    // rect and selection are always live. A key no longer shown, or a deleted owner, gives
    // nullopt.
    std::optional<Item> item() const
    {
        if (!m_owner)
            return std::nullopt;
        for (const Item& item : m_owner->currentItems())
            if (item.key == m_key)
                return item;
        return std::nullopt;
    }

    // The interface stops being valid as soon as its item leaves the list, even before
    // compareItems deletes it.
    bool isValid() const override { return m_owner && item().has_value(); }
    // No QObject stands behind an item; it exists only as this interface.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_owner ? m_owner->control()->window()->windowHandle() : nullptr; }

    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override
    {
        // The parent is looked up through Qt rather than stored, so it is whatever interface is
        // registered for the control.
        return m_owner ? QAccessible::queryAccessibleInterface(m_owner->control()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text kind) const override
    {
        const std::optional<Item> shown = item();
        return shown && kind == QAccessible::Name ? shown->name : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        const std::optional<Item> shown = item();
        if (!shown)
            return {};
        // Item rects are local, so only the top-left is mapped to screen coordinates and the size
        // is kept.
        return QRect(m_owner->control()->mapToGlobal(shown->rect.topLeft()), shown->rect.size());
    }

    QAccessible::Role role() const override
    {
        // The role comes from Items, or ListItem once the owner has no items.
        return m_owner && m_owner->items() ? m_owner->items()->role : QAccessible::ListItem;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const std::optional<Item> shown = item();
        // An item no longer shown reports only invalid.
        if (!shown) {
            state.invalid = true;
            return state;
        }
        QWidget* control = m_owner->control();
        state.selectable = true;
        state.selected = shown->selected;
        state.focusable = true;
        // Focused needs both that this is the current item and that holdsKeyboard reports the
        // keyboard on it.
        state.focused = shown->current && m_owner->items()->holdsKeyboard && m_owner->items()->holdsKeyboard();
        // An item counts as on screen only while the control is visible and the item's rect
        // overlaps the control's own rect, so an item scrolled outside the control counts as
        // offscreen.
        const bool onScreen = control->isVisible() && control->rect().intersects(shown->rect);
        state.invisible = !onScreen;
        state.offscreen = !onScreen;
        // Disabled follows the widget's enabled state only, not setAvailable.
        state.disabled = !control->isEnabled();
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override
    {
        // A press reaches the items' press callback only when one is set and the widget is
        // enabled; otherwise it is ignored.
        if (action == pressAction() && m_owner && m_owner->items()->press && m_owner->control()->isEnabled())
            m_owner->items()->press(m_key);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<AccessibleControl> m_owner;
    QString m_key;
};

// A second attach on the same widget only changes the role and returns the same object, so a
// widget never has two.
AccessibleControl* AccessibleControl::attach(QWidget* control, QAccessible::Role role)
{
    if (AccessibleControl* existing = of(control)) {
        existing->m_role = role;
        return existing;
    }
    installFactory();
    // The widget is the QObject parent, so it owns this object and of() finds it as a direct
    // child.
    auto* made = new AccessibleControl(control, role);
    // An interface Qt made before (when a name was set or the widget shown) would go on speaking
    // for the widget in Qt's own way.
    QAccessibleInterface* cached = QAccessible::queryAccessibleInterface(control);
    if (cached && !dynamic_cast<Interface*>(cached))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cached));
    return made;
}

AccessibleControl* AccessibleControl::of(const QObject* control)
{
    // Any direct AccessibleControl child is found, whatever its object name; a null control gives
    // null.
    return control ? control->findChild<AccessibleControl*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void AccessibleControl::installFactory()
{
    // The function-local static runs the installation once per process, however many attaches call
    // it.
    static const bool installed = [] {
        QAccessible::installFactory(&AccessibleControl::create);
        return true;
    }();
    Q_UNUSED(installed);
}

QAccessibleInterface* AccessibleControl::create(const QString& className, QObject* object)
{
    // Only widgets are answered; any other object gets null.
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (AccessibleControl* control = of(widget))
        return new Interface(widget, control->role());
    // A window of a class of Orrilo's own (Qt's classes, Q and a capital, speak for themselves).
    const bool qtClass = className.size() > 1 && className[0] == QLatin1Char('Q') && className[1].isUpper();
    // Requiring className to equal the object's own most-derived class name means a call made with
    // a base-class name gets null. A class named with Q and a capital, such as QDialog, is left to
    // Qt.
    const bool ownWindow =
        widget->isWindow() && className == QLatin1String(object->metaObject()->className()) && !qtClass;
    return ownWindow ? new Interface(widget, QAccessible::Window) : nullptr;
}

// Being parented to the widget, this object is destroyed with it.
AccessibleControl::AccessibleControl(QWidget* control, QAccessible::Role role)
    : QObject(control), m_control(control), m_role(role)
{
}

AccessibleControl::~AccessibleControl()
{
    // Each item interface is registered with Qt, so each is deleted by its id here and none
    // outlives the control.
    for (const QAccessible::Id id : std::as_const(m_itemIDs))
        QAccessible::deleteAccessibleInterface(id);
}

// Only the shortcut is kept here; the name goes to the widget through AccessibleText.
void AccessibleControl::setName(const QString& name, const QKeySequence& shortcut)
{
    m_shortcut = shortcut;
    AccessibleText::setName(m_control, name);
}

// Turning quiet on takes a snapshot of the current accessible name and description as the quiet
// texts. Turning it off keeps them stored, but Interface reads the widget's own again.
void AccessibleControl::setQuiet(bool quiet)
{
    if (quiet == m_quiet)
        return;
    m_quiet = quiet;
    if (quiet) {
        m_quietName = m_control->accessibleName();
        m_quietDescription = m_control->accessibleDescription();
    }
}

// Any kind other than Description sets or gives the name.
void AccessibleControl::setQuietText(QAccessible::Text kind, const QString& text)
{
    (kind == QAccessible::Description ? m_quietDescription : m_quietName) = text;
}

QString AccessibleControl::quietText(QAccessible::Text kind) const
{
    return kind == QAccessible::Description ? m_quietDescription : m_quietName;
}

void AccessibleControl::setAvailable(bool available)
{
    // Repeated calls with the same value send no event.
    if (m_available == available)
        return;
    m_available = available;
    // Only the disabled flag is marked as changed, though the widget's enabled state is untouched;
    // Interface::state reports it through isAvailable.
    QAccessible::State changed;
    changed.disabled = true;
    sendStateChange(m_control, changed);
}

// Both the control's own flag and the widget's enabled state must allow it.
bool AccessibleControl::isAvailable() const { return m_available && m_control->isEnabled(); }

void AccessibleControl::setChecked(bool checked)
{
    // The first call always announces, since m_checked starts empty and an empty optional compares
    // unequal to either bool.
    if (m_checked == checked)
        return;
    m_checked = checked;
    QAccessible::State changed;
    changed.checked = true;
    sendStateChange(m_control, changed);
}

// Setting a value sends no event; valueChanged announces it.
void AccessibleControl::setValue(Value value) { m_value = std::move(value); }

// This gives 0 when no value is set.
double AccessibleControl::roundedValue() const { return m_value ? roundedToStep(m_value->read(), m_value->step) : 0; }

QString AccessibleControl::valueText() const
{
    // The text callback gets the rounded number, so with step 1 and a read of 4.6 it is handed 5.
    // Without a value, a control with items reads its current item's name, and otherwise gives an
    // empty string.
    if (m_value) {
        const double number = roundedValue();
        return m_value->text ? m_value->text(number) : QString::number(number);
    }
    if (m_items)
        for (const Item& item : currentItems())
            if (item.current)
                return item.name;
    return {};
}

void AccessibleControl::valueChanged()
{
    // Nothing is announced for a control with no Value.
    if (!m_value)
        return;
    QAccessibleValueChangeEvent event(m_control, roundedValue());
    send(event);
}

// The result says whether anything was pressed. An unavailable control gives false without calling
// anything, and a press callback comes before clicking a QAbstractButton.
bool AccessibleControl::press()
{
    if (!isAvailable())
        return false;
    if (m_press) {
        m_press();
        return true;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(m_control)) {
        button->click();
        return true;
    }
    return false;
}

void AccessibleControl::setItems(Items items)
{
    // The default holdsKeyboard is true when the widget has focus and its window is active; the
    // QPointer makes it false once the widget is gone.
    if (!items.holdsKeyboard)
        items.holdsKeyboard = [control = QPointer<QWidget>(m_control)] {
            return control && control->hasFocus() && control->window()->isActiveWindow();
        };
    // New items become the known list without any announcement of differences. The focusChanged
    // connection is made only on the first call, so repeated setItems calls add no more handlers.
    const bool first = !m_items;
    m_items = std::move(items);
    m_knownItems = currentItems();
    // The keyboard went to another widget, or its window went and came back: the item the keyboard
    // is on is named again when it comes back to it.
    if (first)
        connect(qApp, &QApplication::focusChanged, this, [this] { m_focusedItemKey.clear(); });
}

QList<AccessibleControl::Item> AccessibleControl::currentItems() const
{
    // The list is empty when there are no items or no list callback.
    return m_items && m_items->list ? m_items->list() : QList<Item>();
}

QAccessibleInterface* AccessibleControl::itemInterface(const QString& key) const
{
    // An id of 0 means no interface for the key yet. One is then made, registered with Qt, and its
    // id kept, so later lookups return the same interface even from this const method.
    if (const QAccessible::Id id = m_itemIDs.value(key))
        return QAccessible::accessibleInterface(id);
    auto* made = new ItemInterface(const_cast<AccessibleControl*>(this), key);
    const_cast<AccessibleControl*>(this)->m_itemIDs.insert(key, QAccessible::registerAccessibleInterface(made));
    return made;
}

void AccessibleControl::itemsChanged()
{
    // Told once per turn of the event loop, after the owner has taken in the whole change (the
    // selection and the item the keyboard is on come one after the other).
    if (!m_items || m_itemsChangePending)
        return;
    // Several calls before the loop runs give one compareItems. The flag clears before the
    // comparison, so a change made during it schedules another.
    m_itemsChangePending = true;
    QTimer::singleShot(0, this, [this] {
        m_itemsChangePending = false;
        compareItems();
    });
}

void AccessibleControl::compareItems()
{
    // Nobody listens and nobody was handed an item: nothing to tell or to let go of.
    if (!QAccessible::isActive() && m_itemIDs.isEmpty()) {
        // An empty known list makes the next comparison treat every item as new, so it sends no
        // rename or selection events for them.
        m_knownItems.clear();
        return;
    }
    const QList<Item> now = currentItems();
    const QList<Item> before = std::exchange(m_knownItems, now);
    QHash<QString, Item> earlier;
    for (const Item& item : before)
        earlier.insert(item.key, item);
    QSet<QString> present;
    for (const Item& item : now)
        present.insert(item.key);
    // The interfaces of items gone go with them.
    for (auto it = m_itemIDs.begin(); it != m_itemIDs.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        // Deleting by id unregisters and frees the interface, and erase returns the next entry so
        // the walk goes on.
        QAccessible::deleteAccessibleInterface(it.value());
        it = m_itemIDs.erase(it);
    }
    // Interfaces are pruned even with no listener, but no events are sent then.
    if (!QAccessible::isActive())
        return;
    const auto keys = [](const QList<Item>& items) {
        QStringList list;
        for (const Item& item : items)
            list << item.key;
        return list;
    };
    // Any change in the keys or their order sends one reorder event for the control; keys [a, b]
    // becoming [b, a] reorder even though no item came or went.
    if (keys(before) != keys(now)) {
        QAccessibleEvent reordered(m_control, QAccessible::ObjectReorder);
        send(reordered);
    }
    QString previousCurrent;
    // If several items claim to be current, the last one counts.
    for (const Item& item : before)
        if (item.current)
            previousCurrent = item.key;
    QString current;
    for (const Item& item : now)
        if (item.current)
            current = item.key;
    // The keyboard moves from one item to another: the item it comes to is read with its selection,
    // and the one it leaves is no longer read; their selection changes would only be said again.
    const bool keyboardMoves =
        !current.isEmpty() && current != previousCurrent && m_items->holdsKeyboard && m_items->holdsKeyboard();
    for (const Item& item : now) {
        // New items have no earlier entry and get no event of their own; the reorder above covers
        // them.
        const auto old = earlier.constFind(item.key);
        if (old == earlier.constEnd())
            continue;
        if (old->name != item.name) {
            QAccessibleEvent renamed(itemInterface(item.key), QAccessible::NameChanged);
            send(renamed);
        }
        // When the keyboard moves from a to b and the selection follows it, a losing and b gaining
        // selection are both left unsent; b's focus event reads it instead.
        const bool followsTheKeyboard = keyboardMoves && (item.key == current || item.key == previousCurrent);
        if (old->selected != item.selected && !followsTheKeyboard) {
            QAccessibleEvent selection(itemInterface(item.key),
                                       item.selected ? QAccessible::SelectionAdd : QAccessible::SelectionRemove);
            send(selection);
        }
    }
    // A change of current item leads to a deferred focus announcement.
    if (!current.isEmpty() && current != previousCurrent)
        announceCurrentItem();
}

void AccessibleControl::announceCurrentItem()
{
    // Once for the turn of the event loop, however many reasons came in it (the keyboard came to the
    // list, and the list's item changed).
    if (m_focusPending)
        return;
    // The flag folds every request in one loop turn into a single sendCurrentItemFocus.
    m_focusPending = true;
    QTimer::singleShot(0, this, [this] {
        m_focusPending = false;
        sendCurrentItemFocus();
    });
}

void AccessibleControl::sendCurrentItemFocus()
{
    // Nothing is said when no one listens or the keyboard is elsewhere, and m_focusedItemKey is
    // left as it is.
    if (!m_items || !QAccessible::isActive() || !m_items->holdsKeyboard || !m_items->holdsKeyboard())
        return;
    for (const Item& item : currentItems()) {
        if (!item.current)
            continue;
        // Named once while the keyboard stays on it.
        if (item.key == m_focusedItemKey)
            return;
        // This key is cleared on any application focus change (see setItems), so the item is named
        // again when the keyboard comes back to it.
        m_focusedItemKey = item.key;
        QAccessibleEvent focus(itemInterface(item.key), QAccessible::Focus);
        send(focus);
        return;
    }
}
