#include "UI/Common/AccessibleText.h"

#include "UI/Common/AccessibleControl.h"

#include <QWidget>

namespace AccessibleText {

void setName(QWidget* widget, const QString& name)
{
    if (widget->accessibleName() != name)
        widget->setAccessibleName(name);
}

void setDescription(QWidget* widget, const QString& description)
{
    if (widget->accessibleDescription() != description)
        widget->setAccessibleDescription(description);
}

void attachLabel(QWidget* label, const QString& text, QAccessible::Role role)
{
    AccessibleControl::attach(label, role)->setName(text);
}

void setLabelText(QWidget* label, const QString& text) { setName(label, text); }

} // namespace AccessibleText
