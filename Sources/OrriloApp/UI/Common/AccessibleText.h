#pragma once

#include <QAccessible>
#include <QString>

class QWidget;

// A widget's name and description as assistive technologies read them. Qt announces a change each
// time one is set, even to the text it already has, and a screen reader reads the element again
// for every announcement: a view refreshed many times a second would flood it. These set the text
// only when it differs.
namespace AccessibleText {

// The text as a screen reader should read it: the symbols that only set parts apart on screen are
// not read out as symbols ("bullet", "dot dot dot"). A bullet between parts becomes a comma, and the
// ellipsis that trails a text of something under way goes. The controls drawn here give their names
// and descriptions in this form.
QString spoken(const QString& text);

void setName(QWidget* widget, const QString& name);
void setDescription(QWidget* widget, const QString& description);

// A label that draws its own text: read whole as static text (or a heading, or what `role` says),
// however little of it shows. `setLabelText` follows a change of the text.
void attachLabel(QWidget* label, const QString& text, QAccessible::Role role = QAccessible::StaticText);
void setLabelText(QWidget* label, const QString& text);

} // namespace AccessibleText
