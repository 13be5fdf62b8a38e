#pragma once

#include <QAccessible>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// What a screen reader reads of a window, through Qt's accessibility interfaces in this process:
// every element shown, with its role, name, value and state.
struct AccessibleNode
{
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString description;
    QString value;
    QString shortcut;
    bool focusable = false;
    bool focused = false;
    bool checkable = false;
    bool checked = false;
    bool selected = false;
    bool disabled = false;
    // Actions beyond taking the keyboard (press, toggle, increase, ...).
    QStringList actions;
    bool hasValue = false;
    bool editable = false;
    // The widget behind it (class and object name), or its owner's for an item it draws.
    QString widget;

    // Something the user operates: presses, sets, types into, or reaches with Tab.
    bool isOperable() const { return focusable || !actions.isEmpty() || hasValue || editable; }
    // For messages: role, name, value and widget.
    QString describe() const;
};

namespace AccessibleTree {

// The elements of `window` that show, in tree order (hidden ones and their children left out).
QList<AccessibleNode> of(QWidget* window);
// The elements of every visible top-level window of the application.
QList<AccessibleNode> ofVisibleWindows();
// The faults a screen reader user meets: a focusable element without a name, an operable element
// that says it is a mere filler or panel.
QStringList faults(const QList<AccessibleNode>& nodes);
QString roleName(QAccessible::Role role);
// The shown element of `window` with that role and name, to operate as an assistive technology
// does; null when there is none.
QAccessibleInterface* find(QWidget* window, QAccessible::Role role, const QString& name);

} // namespace AccessibleTree
