/*
 * Paints a one-pixel upright line centred in a fixed 21-by-14 widget that ignores the mouse, so
 * clicks pass through to what lies beneath it.
 */
#include "UI/Editor/Views/Toolbar/ToolbarZoneDivider.h"

#include "UI/Editor/Views/EditorViewColors.h"

#include <QPainter>

ToolbarZoneDivider::ToolbarZoneDivider(QWidget* parent) : QWidget(parent)
{
    setFixedSize(2 * padding + 1, lineHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ToolbarZoneDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRectF(padding, 0, 1, lineHeight), EditorViewColors::primary(palette(), 0.19));
}
