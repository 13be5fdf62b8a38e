#pragma once

#include <QList>
#include <QString>

class QWidget;

// What a user can read in the application's windows, gathered from the real widgets: the texts a
// widget holds for people (labels, buttons, window titles, tooltips, menu entries, combo-box
// entries, accessible names) and every run of text its own painting draws.
struct ShownText
{
    QString text;
    // The widget that holds or draws it: class, then object name when it has one.
    QString widget;
    bool painted = false;
};

namespace ShownTexts {

// The widget and everything inside it. Held texts are read from hidden widgets too (they show once
// their widget does); painting is recorded for the widgets that are visible.
QList<ShownText> of(QWidget* root);
// Every visible top-level window of the application: windows, popovers and panels.
QList<ShownText> ofVisibleWindows();
// The texts alone.
QStringList texts(const QList<ShownText>& shown);

} // namespace ShownTexts
