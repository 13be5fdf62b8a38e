#pragma once

#include "UI/Editor/Views/Toolbar/ToolbarHoverButton.h"
#include "UI/Editor/Views/Toolbar/ToolbarIconTone.h"

#include <QColor>
#include <QPalette>
#include <QString>

// The square toolbar button of the tools, the history, the zoom and the file actions: a symbol in a
// 27 x 27 point frame on a rounded background that shows whether it is selected or hovered.
class ToolbarIconButton : public ToolbarHoverButton
{
    Q_OBJECT

public:
    static constexpr int side = 27;
    static constexpr double cornerRadius = 5;
    // The symbol is drawn as a system symbol at 12 points, semibold.
    static constexpr double glyphSide = 15;

    ToolbarIconButton(const QString& symbolName, ToolbarIconTone tone, QWidget* parent = nullptr);

    QString symbolName() const { return m_symbolName; }
    void setSymbolName(const QString& name);
    ToolbarIconTone tone() const { return m_tone; }
    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);

    static QColor glyphColor(const QPalette& palette, ToolbarIconTone tone, bool selected, bool hovering);
    static QColor backgroundColor(const QPalette& palette, ToolbarIconTone tone, bool selected, bool hovering);

    QSize sizeHint() const override { return QSize(side, side); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbolName;
    ToolbarIconTone m_tone;
    bool m_isSelected = false;
};
