/*
 * Walks Qt accessibility interfaces depth-first from a window. collect turns each visible
 * interface into an AccessibleNode, leaving out invisible subtrees and child windows. search
 * returns the first interface that matches a role and a name. Both walks stop below 64 levels.
 * faults then checks a collected list, and roleName gives describe the enum key of a role.
 */
#include "AccessibleTree.h"

#include <QAccessibleActionInterface>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QMetaEnum>
#include <QWidget>

namespace {

void collect(QAccessibleInterface* iface, const QString& owner, QList<AccessibleNode>& nodes, int depth)
{
    // The depth cap ends the walk on trees deeper than 64 levels, so elements below that level are
    // left out.
    if (!iface || !iface->isValid() || depth > 64)
        return;
    const QAccessible::State state = iface->state();
    // An invisible element is dropped together with its whole subtree, because its children are
    // never visited.
    if (state.invisible)
        return;
    AccessibleNode node;
    node.role = iface->role();
    node.name = iface->text(QAccessible::Name);
    node.description = iface->text(QAccessible::Description);
    node.value = iface->text(QAccessible::Value);
    node.shortcut = iface->text(QAccessible::Accelerator);
    // A widget that hands its focus to another (a text box's viewport) is never where the
    // keyboard is: the other one is.
    const auto* holder = qobject_cast<const QWidget*>(iface->object());
    const bool handsOn = holder && holder->focusProxy();
    node.focusable = state.focusable && !handsOn;
    node.focused = state.focused && !handsOn;
    node.checkable = state.checkable;
    node.checked = state.checked;
    node.selected = state.selected;
    node.disabled = state.disabled;
    if (QAccessibleActionInterface* actions = iface->actionInterface())
        for (const QString& action : actions->actionNames())
            if (action != QAccessibleActionInterface::setFocusAction())
                node.actions << action;
    if (QAccessibleValueInterface* value = iface->valueInterface()) {
        node.hasValue = true;
        // A value text from the interface wins. The current value fills in only when that text is
        // empty, so a slider without value text shows "42" from its current value.
        if (node.value.isEmpty())
            node.value = value->currentValue().toString();
    }
    // Editable needs both the state flag and an editable-text interface.
    node.editable = state.editable && iface->editableTextInterface();
    // An element without an object of its own, such as an item a view draws, takes the description
    // its parent passed down as owner.
    QString widget = owner;
    if (QObject* object = iface->object()) {
        // This gives, for example, "QPushButton saveButton", or just "QLabel" when there is no
        // object name.
        widget = QString::fromLatin1(object->metaObject()->className());
        if (!object->objectName().isEmpty())
            widget += QLatin1Char(' ') + object->objectName();
    }
    node.widget = widget;
    nodes.append(node);
    for (int index = 0; index < iface->childCount(); ++index) {
        QAccessibleInterface* child = iface->child(index);
        // A child window is a window of its own, read on its own.
        if (child && child->object() && child->object()->isWidgetType()
            && static_cast<QWidget*>(child->object())->isWindow())
            continue;
        // Children receive this element's widget description as their owner.
        collect(child, widget, nodes, depth + 1);
    }
}

QAccessibleInterface* search(QAccessibleInterface* iface, QAccessible::Role role, const QString& name, int depth)
{
    if (!iface || !iface->isValid() || depth > 64 || iface->state().invisible)
        return nullptr;
    // The first match in depth-first order is returned. Unlike collect, search also descends into
    // child windows.
    if (iface->role() == role && iface->text(QAccessible::Name) == name)
        return iface;
    for (int index = 0; index < iface->childCount(); ++index)
        if (QAccessibleInterface* found = search(iface->child(index), role, name, depth + 1))
            return found;
    return nullptr;
}

} // namespace

QString AccessibleNode::describe() const
{
    // For example: PushButton "Save" (QPushButton saveButton). When there is a value, " = value"
    // is inserted before the parenthesis.
    QString text = AccessibleTree::roleName(role) + QStringLiteral(" \"") + name + QLatin1Char('"');
    if (!value.isEmpty())
        text += QStringLiteral(" = ") + value;
    return text + QStringLiteral(" (") + widget + QLatin1Char(')');
}

namespace AccessibleTree {

QList<AccessibleNode> of(QWidget* window)
{
    QList<AccessibleNode> nodes;
    collect(QAccessible::queryAccessibleInterface(window), QString(), nodes, 0);
    return nodes;
}

QList<AccessibleNode> ofVisibleWindows()
{
    QList<AccessibleNode> nodes;
    // Hidden top-level windows are skipped. The nodes of visible windows are joined in the order
    // topLevelWidgets returns them.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            nodes += of(window);
    return nodes;
}

QStringList faults(const QList<AccessibleNode>& nodes)
{
    QStringList found;
    for (const AccessibleNode& node : nodes) {
        // A name made only of spaces counts as missing.
        if ((node.focusable || node.focused) && node.name.trimmed().isEmpty())
            found << QStringLiteral("focusable without a name: ") + node.describe();
        // These are container roles. One is reported only when isOperable holds for it.
        const bool filler = node.role == QAccessible::Client || node.role == QAccessible::Pane
                            || node.role == QAccessible::Grouping || node.role == QAccessible::NoRole;
        if (filler && node.isOperable())
            found << QStringLiteral("operable filler or panel: ") + node.describe();
    }
    return found;
}

QAccessibleInterface* find(QWidget* window, QAccessible::Role role, const QString& name)
{
    return search(QAccessible::queryAccessibleInterface(window), role, name, 0);
}

QString roleName(QAccessible::Role role)
{
    const QMetaEnum roles = QMetaEnum::fromType<QAccessible::Role>();
    const char* key = roles.valueToKey(role);
    // A role without an enum key prints as a hexadecimal number instead, so role 64 prints "40".
    return key ? QString::fromLatin1(key) : QString::number(role, 16);
}

} // namespace AccessibleTree
