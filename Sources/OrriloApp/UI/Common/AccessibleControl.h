#pragma once

#include <QAccessible>
#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

// What a control drawn here tells assistive technologies (a screen reader over AT-SPI), as Qt's
// own controls tell it: its role, its name (the widget's accessible name, or a button's or label's
// text) apart from the keys that do the same, whether it is on, its number, what a press does, and
// the items it draws itself (thumbnails, segments). The description is the widget's accessible
// description, which its tooltip sets. Attaching replaces whatever Qt would say of the widget.
// Once installed, Orrilo's own windows (panels, popovers, the editor) are windows to a screen
// reader too, where Qt makes a plain widget window a mere filler.
class AccessibleControl : public QObject
{
    Q_OBJECT

public:
    // A number the control shows and the user may change.
    struct Value
    {
        std::function<double()> read;
        // Null: the number cannot be changed from outside.
        std::function<void(double)> write;
        double minimum = 0;
        double maximum = 0;
        // What one press of a key or an increase moves; the number is read out rounded to it.
        double step = 1;
        // The number as it is shown ("5 px", "10"), handed the rounded number; that number when null.
        std::function<QString(double)> text;
    };

    // One thing the control draws and the user can pick: a thumbnail, a segment.
    struct Item
    {
        // Stays the same for as long as the item is shown.
        QString key;
        QString name;
        // In the control's coordinates.
        QRect rect;
        bool selected = false;
        // The one the keyboard is on; a control has at most one.
        bool current = false;
    };

    struct Items
    {
        QAccessible::Role role = QAccessible::ListItem;
        std::function<QList<Item>()> list;
        // A press on the item, as a click on it.
        std::function<void(const QString& key)> press;
        // Whether the keyboard is on the current item now (its window holds the keyboard there).
        std::function<bool()> holdsKeyboard;
    };

    // Makes `control` speak with `role` (a later call changes the role only).
    static AccessibleControl* attach(QWidget* control, QAccessible::Role role);
    // Puts the interfaces in place for every widget made from now on; attaching does it too.
    static void installFactory();
    static AccessibleControl* of(const QObject* control);

    ~AccessibleControl() override;

    QWidget* control() const { return m_control; }
    QAccessible::Role role() const { return m_role; }

    // The name, and the keys that do the control's action, spoken apart from it. Announced to
    // assistive technologies only when it changes.
    void setName(const QString& name, const QKeySequence& shortcut = {});
    QKeySequence shortcut() const { return m_shortcut; }

    // A control whose name and description follow the item the keyboard moves to (the file-name
    // row, the preview), which that item already names as the keyboard comes to it: they are read
    // when asked, and their changes are not announced, so that one key tells a screen reader one
    // thing.
    void setQuiet(bool quiet);
    bool isQuiet() const { return m_quiet; }
    // The name and description a quiet control gives; set through AccessibleText as for any other.
    void setQuietText(QAccessible::Text kind, const QString& text);
    QString quietText(QAccessible::Text kind) const;

    // A control that cannot be used now though its widget takes the pointer (it shows why on hover).
    void setAvailable(bool available);
    bool isAvailable() const;

    // A control that is on or off (a tool, a toggle, a switch); announced when it turns.
    void setChecked(bool checked);
    std::optional<bool> checked() const { return m_checked; }

    void setValue(Value value);
    const std::optional<Value>& value() const { return m_value; }
    // The number rounded to the decimals of its step, and as it is read out.
    double roundedValue() const;
    QString valueText() const;
    // The number changed (the control announces it).
    void valueChanged();

    // What a press does, for a control that is no QAbstractButton (a button clicks).
    void setPress(std::function<void()> press) { m_press = std::move(press); }
    bool press();

    void setItems(Items items);
    const std::optional<Items>& items() const { return m_items; }
    // The items, their names or their selection changed: the control announces what changed, and
    // the item the keyboard moved to.
    void itemsChanged();
    // The keyboard came to the current item: a screen reader names it (once for the turn of the
    // event loop).
    void announceCurrentItem();
    QAccessibleInterface* itemInterface(const QString& key) const;
    QList<Item> currentItems() const;

private:
    class Interface;
    class ItemInterface;

    AccessibleControl(QWidget* control, QAccessible::Role role);
    static QAccessibleInterface* create(const QString& className, QObject* object);
    void compareItems();
    void sendCurrentItemFocus();

    QWidget* m_control;
    QAccessible::Role m_role;
    QKeySequence m_shortcut;
    bool m_quiet = false;
    QString m_quietName;
    QString m_quietDescription;
    bool m_available = true;
    std::optional<bool> m_checked;
    std::optional<Value> m_value;
    std::function<void()> m_press;
    std::optional<Items> m_items;
    // The items as last announced, and their interfaces by key.
    QList<Item> m_knownItems;
    QHash<QString, QAccessible::Id> m_itemIDs;
    bool m_itemsChangePending = false;
    bool m_focusPending = false;
    // The item last named as the one the keyboard is on, while the keyboard stays there.
    QString m_focusedItemKey;
};
